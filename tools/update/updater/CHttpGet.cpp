/*
 * Downloads one http or https address into a local file and blocks until it has ended, running an
 * event loop of its own for Qt's network signals. One lambda moves arriving bytes to the file and
 * enforces the limit, while a timer watches the abort flag. Success is decided once, after the
 * loop, from the flags, the network error and the status.
 */
#include "CHttpGet.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr qint64 kBlock = 16384;
constexpr int kIdleTimeoutMs = 60000;

} // namespace

bool CHttpGet::Download(Progress& progress, const QString& url, const QString& localFile, qint64 maxBytes,
                        const std::function<void(const Progress&)>& progressChanged)
{
    progress = Progress();
    m_bTooLarge = false;
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return false;
    QFile file(localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kIdleTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    // Bounds what Qt holds in memory for the reply, so a fast server waits for the file to be
    // written.
    reply->setReadBufferSize(kBlock);

    bool writeFailed = false;
    QEventLoop loop;
    const auto readBlocks = [&] {
        if (progress.contentLength == 0)
            progress.contentLength = qMax<qint64>(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        // A negative maxBytes refuses every answer here, since the length is at least 0.
        if (progress.contentLength > maxBytes)
            m_bTooLarge = true;
        while (!m_abort && !writeFailed && !m_bTooLarge && reply->bytesAvailable() > 0) {
            // One byte past the limit is enough to know.
            const QByteArray block = reply->read(qMin(kBlock, maxBytes - progress.bytesRead + 1));
            // Checked before the write, so the file never grows past the limit: with 100 of 100
            // bytes read, one more byte is asked for, and getting it ends the transfer.
            if (progress.bytesRead + block.size() > maxBytes) {
                m_bTooLarge = true;
                break;
            }
            if (file.write(block) != block.size()) {
                writeFailed = true;
                break;
            }
            progress.bytesRead += block.size();
            progressChanged(progress);
        }
        // Aborting makes the reply emit finished, which ends the loop below.
        if (m_abort || writeFailed || m_bTooLarge)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, readBlocks);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The abort flag is also seen while the server sends nothing.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (m_abort)
            reply->abort();
    });
    watch.start(20);
    // A reply that has already finished emits no further signal, and the loop would never end.
    if (!reply->isFinished())
        loop.exec();
    watch.stop();
    // Takes what was still buffered when the reply finished.
    if (!m_abort && !writeFailed && !m_bTooLarge)
        readBlocks();
    // Without an answer from a server there is no status, which reads as 0 and fails the range.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !m_abort && !writeFailed && !m_bTooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    delete reply;
    file.close();
    if (!ok)
        file.remove();
    return ok;
}
