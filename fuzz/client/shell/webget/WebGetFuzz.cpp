// Arbitrary bytes as what a web server answers the update download (CHttpGet::Download, as the
// update check and the update program fetch a list or a file). Three bytes ahead of the answers
// steer it: the limit (the first two, 0 to 65,535 bytes) and flags (bit 0: a file of the name is
// there before; bit 1: the download is stopped at its first progress report). The answers follow,
// one per connection in turn, parted by the line "--next answer--"; a connection past the last
// answer is closed at once. The server is this process's, on 127.0.0.1, and stands as the proxy of
// every request, so that a redirection to any address comes back to it and nothing leaves the
// machine.
// A download that is done left a file of exactly the bytes it counted, within the limit; any other
// end left no file of the name, an older one gone too; no other file is left in the folder. Any
// read outside a buffer, any leak, crash or difference is a finding.
#include "CHttpGet.h"
#include "FuzzCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const QByteArray kSeparator("\r\n--next answer--\r\n");

QString g_strFolder;
QTcpServer* g_pServer = nullptr;
std::vector<QByteArray> g_answers;
size_t g_nNext = 0;
std::vector<std::unique_ptr<QTcpSocket>> g_sockets;

// The next answer is sent once the request's head is in; the connection is then ended, so that an
// answer without a length ends there.
void Serve()
{
    while (QTcpSocket* pSocket = g_pServer->nextPendingConnection()) {
        g_sockets.emplace_back(pSocket);
        if (g_nNext >= g_answers.size()) {
            pSocket->abort();
            continue;
        }
        const QByteArray answer = g_answers[g_nNext++];
        auto request = std::make_shared<QByteArray>();
        QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [pSocket, request, answer] {
            if (request->contains("\r\n\r\n"))
                return;
            request->append(pSocket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            pSocket->write(answer);
            pSocket->disconnectFromHost();
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_strFolder = folder.path();
    static QTcpServer server;
    check(server.listen(QHostAddress::LocalHost, 0));
    g_pServer = &server;
    QObject::connect(&server, &QTcpServer::newConnection, &Serve);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.serverPort()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const qint64 nLimit = qint64(data[0]) | qint64(data[1]) << 8;
    const bool bOlder = (data[2] & 1) != 0, bAbort = (data[2] & 2) != 0;
    const QByteArray all(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    g_answers.clear();
    g_nNext = 0;
    for (qsizetype nAt = 0;;) {
        const qsizetype nEnd = all.indexOf(kSeparator, nAt);
        g_answers.push_back(all.mid(nAt, nEnd < 0 ? -1 : nEnd - nAt));
        if (nEnd < 0)
            break;
        nAt = nEnd + kSeparator.size();
    }

    const QString target = g_strFolder + QStringLiteral("/update.xml");
    if (bOlder) {
        QFile older(target);
        check(older.open(QIODevice::WriteOnly | QIODevice::Truncate) && older.write("older") == 5);
    }
    std::atomic<bool> abort{false};
    CHttpGet get(abort);
    CHttpGet::Progress progress;
    int nReports = 0;
    const CHttpGet::Result result = get.Download(progress, QStringLiteral("http://update.invalid/ToviFax/Download/Update/update.xml"),
                                                 target, nLimit, [&](const CHttpGet::Progress& now) {
                                                     ++nReports;
                                                     check(now.bytesRead <= nLimit);
                                                     if (bAbort)
                                                         abort = true;
                                                 });
    if (result == CHttpGet::Result::Done) {
        QFile file(target);
        check(file.open(QIODevice::ReadOnly));
        check(file.size() == progress.bytesRead && progress.bytesRead <= nLimit);
        check(progress.contentLength <= nLimit);
        check(!bAbort || nReports == 0);
    } else {
        check(!QFile::exists(target));
    }
    check(result != CHttpGet::Result::Aborted || bAbort);
    QFile::remove(target);
    check(QDir(g_strFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    g_sockets.clear();
    return 0;
}
