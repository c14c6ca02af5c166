#include "CHttpGet.h"

#include "CheckedSaveFile.h"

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

CHttpGet::Result CHttpGet::Download(Progress& progress, const QString& url, const QString& localFile, qint64 maxBytes,
                                    const std::function<void(const Progress&)>& progressChanged)
{
    progress = Progress();
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return Result::Failed;
    m_strError.clear();
    // Written beside the file and renamed over it once the disk took every byte: a download the
    // disk refused is never taken for whole.
    CheckedSaveFile file(localFile);
    if (!file.open()) {
        m_strError = file.errorString();
        return Result::Failed;
    }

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
    reply->setReadBufferSize(kBlock);

    // Done while the transfer may go on; whatever stopped it early otherwise.
    Result stopped = Result::Done;
    qint64 discarded = 0; // of an answer with no success status
    QEventLoop loop;
    const auto stop = [&](Result why) {
        if (stopped != Result::Done)
            return;
        stopped = why;
        if (reply->isFinished() || reply->error() != QNetworkReply::NoError)
            loop.quit();
        else
            reply->abort();
    };
    const auto readBlocks = [&] {
        if (stopped != Result::Done)
            return;
        if (m_abort)
            return stop(Result::Aborted);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An answer with no success status is no file, whatever its body says. Its body is let
        // run to its end (within the limit): Qt reports cutting short a reply that failed already
        // as an internal problem.
        if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
            discarded += reply->readAll().size();
            if (discarded > maxBytes)
                stop(Result::Failed);
            return;
        }
        if (progress.contentLength == 0)
            progress.contentLength = qMax<qint64>(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        if (progress.contentLength > maxBytes)
            return stop(Result::TooLarge);
        while (reply->bytesAvailable() > 0) {
            // One byte past the limit is enough to know (and a limit near the end of the range
            // must not wrap).
            const qint64 room = maxBytes - progress.bytesRead;
            const QByteArray block = reply->read(room < kBlock ? room + 1 : kBlock);
            if (progress.bytesRead + block.size() > maxBytes)
                return stop(Result::TooLarge);
            if (!file.write(block))
                return stop(Result::Failed);
            progress.bytesRead += block.size();
            if (progressChanged)
                progressChanged(progress);
            if (m_abort)
                return stop(Result::Aborted);
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, readBlocks);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The abort flag is also seen while the server sends nothing.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (m_abort)
            stop(Result::Aborted);
    });
    watch.start(20);
    if (!reply->isFinished())
        loop.exec();
    watch.stop();
    // What came with the end of the answer.
    readBlocks();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (stopped == Result::Done && (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300))
        stopped = Result::Failed;
    delete reply;
    if (stopped == Result::Done && !file.commit())
        stopped = Result::Failed;
    file.cancel();
    if (stopped == Result::Failed)
        m_strError = file.errorString();
    // A file that did not come whole is no file: an older one of the name goes too.
    if (stopped != Result::Done)
        QFile::remove(localFile);
    return stopped;
}
