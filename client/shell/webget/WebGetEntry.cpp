// What the download module offers the program (found by name, see CUpdateList): one web address
// fetched whole. Qt Network is loaded with this module, so a start that checks for no update never
// loads it.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

extern "C" {

// Called once with the whole body of a successful answer.
typedef void (*TovifaxWebBody)(void* context, const char* bytes, long long size);

// Fetches url (UTF-8, http or https) on the calling thread, whose events are served meanwhile,
// waiting at most timeoutMs; 1 when the server answered with success and body received the
// answer, else 0 and body is not called.
Q_DECL_EXPORT int TovifaxWebGet(const char* url, int timeoutMs, TovifaxWebBody body, void* context)
{
    const QUrl address(QString::fromUtf8(url));
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return 0;
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (ok) {
        const QByteArray bytes = reply->readAll();
        body(context, bytes.constData(), bytes.size());
    }
    delete reply;
    return ok ? 1 : 0;
}

} // extern "C"
