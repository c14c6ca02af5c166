/*
 * Answers HTTP requests from the owner's event loop, with no thread of its own, so that loop must
 * run for a client to get its answer. Each connection's first data is stored in m_requests, its
 * path picks a route or the fixed answer, and the connection is then closed or left stalled.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>

namespace {

// "/a/b" of "GET /a/b HTTP/1.1\r\n...".
QByteArray RequestPath(const QByteArray& request)
{
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // A first line with fewer than two words gives an empty path.
    return words.size() >= 2 ? words[1] : QByteArray();
}

} // namespace

TestHttpServer::TestHttpServer(int status, QByteArray body) : m_status(status), m_body(std::move(body))
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // One request per connection ("Connection: close"): what a client sends on it after
                // the answer (a request it then sends again elsewhere) is no request of its own.
                if (socket->property("answered").toBool()) {
                    socket->readAll();
                    return;
                }
                socket->setProperty("answered", true);
                const QByteArray request = socket->readAll();
                m_requests.append(request);
                const auto found = m_routes.constFind(RequestPath(request));
                const Route route = found != m_routes.constEnd() ? *found : Route{m_status, m_body};
                QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
                if (route.sendLength)
                    head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
                socket->write(head + "Connection: close\r\n\r\n");
                if (route.stallAfter >= 0) {
                    // Returns without closing: with a body of 100 bytes and stallAfter 40, the
                    // client is promised 100, gets 40 and keeps waiting.
                    socket->write(route.body.left(route.stallAfter));
                    return;
                }
                socket->write(route.body);
                // Closes only after the buffered answer has been written out.
                socket->disconnectFromHost();
            });
        }
    });
}

QString TestHttpServer::Url(const char* path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
}

QList<QByteArray> TestHttpServer::Paths() const
{
    QList<QByteArray> paths;
    for (const QByteArray& request : m_requests)
        paths << RequestPath(request);
    return paths;
}
