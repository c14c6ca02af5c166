// Arbitrary bytes as all one peer sends the running client over its local socket (CSingleInstance,
// listening as the client does), cut into reads of the size the first byte chooses, each handed
// over before the next is sent. The bytes are messages one after the other, each as long as its
// header says: the client answers 1 and hands each message on, in order, as long as each is a
// whole message it understands (a command line in UTF-16LE, or a fax saved under an 8-byte
// token), with what it holds; at the first message it does not understand it answers nothing and
// ends the connection, and a piece of a message at the end is never handed on. A command line
// handed on goes through the client's switch parser (CCmdLineParser)
// and its options (CheckCommandLineOptions), as a second start's does: every key is kept in lower
// case with its first value, a piece of the command line, and the options are taken as the keys
// say. And its lines, as the arguments of a second start, come through CommandLineText and the
// parser again as they were: each option "/<letters>:<value without double quotes>" gives its
// key its value unless an earlier one named the key (with '-' an option would be taken into the
// unquoted value before it, which runs to the first blank followed by '/'). Any crash, leak or difference is a finding.
#include "CCmdLineParser.h"
#include "CSingleInstance.h"
#include "CommandLineOptions.h"
#include "FuzzCheck.h"
#include "FuzzProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

QString g_folder;
std::unique_ptr<CSingleInstance> g_instance;
QStringList g_commandLines;
// A vector, not a QList: Qt compares two empty lists of numbers with memcmp on a null pointer.
std::vector<quint64> g_tokens;

// A connected socket to the client's; -1 when none.
int Connect()
{
    const QByteArray path = QFile::encodeName(CSingleInstance::SocketPath(g_folder));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

void CheckParser(const QString& cmdLine)
{
    const CCmdLineParser parser(cmdLine);
    for (const auto& [key, value] : parser.Values()) {
        check(key == key.toLower() && !key.isEmpty());
        check(!value.isNull() && cmdLine.contains(value));
        check(parser.HasKey(key) && parser.GetValue(key) == value && parser.HasValue(key) == !value.isEmpty());
    }
    const bool help = parser.HasKey(QStringLiteral("?")) || parser.HasKey(QStringLiteral("help"));
    const bool all = parser.HasValue(QStringLiteral("f")) && parser.HasValue(QStringLiteral("s"))
                     && parser.HasValue(QStringLiteral("n"));
    check(CheckCommandLineOptions(parser) == (all && !help));
    if (parser.HasValue(QStringLiteral("f")))
        check(GetCmdOptionFile() == parser.GetValue(QStringLiteral("f")));
    if (parser.HasValue(QStringLiteral("n")))
        check(GetCmdOptionNumber() == parser.GetValue(QStringLiteral("n")));

    static const QRegularExpression option(QStringLiteral("^/([A-Za-z]+):([^\"]*)$"));
    QStringList arguments;
    std::map<QString, QString> expected;
    for (const QString& line : cmdLine.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = option.match(line);
        if (!match.hasMatch())
            continue;
        arguments << line;
        expected.emplace(match.captured(1).toLower(), match.captured(2));
    }
    check(CCmdLineParser(CommandLineText(arguments)).Values() == expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString home = StartFuzzProcess(argc, argv);
    const QString runtime = home + QStringLiteral("/runtime");
    check(QDir().mkpath(runtime)
          && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    g_folder = home + QStringLiteral("/data");
    g_instance = std::make_unique<CSingleInstance>(g_folder);
    check(g_instance->TryAcquire() && g_instance->Listen());
    QObject::connect(g_instance.get(), &CSingleInstance::CommandLineReceived,
                     [](const QString& cmdLine) { g_commandLines << cmdLine; });
    QObject::connect(g_instance.get(), &CSingleInstance::ImageSaved, [](quint64 token) { g_tokens.push_back(token); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    g_commandLines.clear();
    g_tokens.clear();

    const int fd = Connect();
    check(fd >= 0);
    QByteArray answer;
    bool ended = false;
    const auto take = [&] {
        QCoreApplication::processEvents();
        char block[16];
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n > 0)
            answer.append(block, int(n));
        ended = ended || n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    };
    for (qsizetype sent = 0; sent < bytes.size() && !ended;) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, qMin(size_t(bytes.size() - sent), piece), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break; // the client ended the connection
        take();
    }
    ::shutdown(fd, SHUT_WR);
    // The client ends every connection at a message it does not understand or at the peer's end.
    while (!ended)
        take();
    ::close(fd);

    QByteArray expectedAnswer;
    QStringList expectedLines;
    std::vector<quint64> expectedTokens;
    for (qsizetype at = 0; bytes.size() - at >= 8;) {
        const quint32 message = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (length > (1u << 20) || bytes.size() - at - 8 < qsizetype(length))
            break;
        const QByteArray body = bytes.mid(at + 8, qsizetype(length));
        if (message == CSingleInstance::MSG_COPYDATA && length % 2 == 0) {
            // Unit by unit, unpaired surrogates and all.
            QString line;
            for (qsizetype i = 0; i + 1 < body.size(); i += 2)
                line += QChar(qFromLittleEndian<quint16>(body.constData() + i));
            expectedLines << line;
        } else if (message == CSingleInstance::MSG_FAXIMAGE_SAVED && length == 8) {
            expectedTokens.push_back(qFromLittleEndian<quint64>(body.constData()));
        } else {
            break;
        }
        expectedAnswer += '\1';
        at += 8 + qsizetype(length);
    }
    check(answer == expectedAnswer);
    check(g_commandLines == expectedLines);
    check(g_tokens == expectedTokens);
    for (const QString& cmdLine : g_commandLines)
        CheckParser(cmdLine);
    return 0;
}
