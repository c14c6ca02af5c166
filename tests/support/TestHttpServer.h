#pragma once
// A web server on 127.0.0.1 (a port the kernel chooses) that answers each request by its path:
// a route set for the path, else one fixed HTTP response. It keeps the requests it got.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

class TestHttpServer : public QTcpServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool sendLength = true; // false: no Content-Length, the body ends with the connection
        qint64 stallAfter = -1; // >= 0: only that many body bytes, then the connection stays open
    };

    // Every path without a route gets this answer.
    TestHttpServer(int status, QByteArray body);

    void SetRoute(const QByteArray& path, Route route) { m_routes.insert(path, std::move(route)); }

    // The address of path on this server.
    QString Url(const char* path) const;
    // The paths asked for, in order.
    QList<QByteArray> Paths() const;

    QList<QByteArray> m_requests;

private:
    int m_status;
    QByteArray m_body;
    QMap<QByteArray, Route> m_routes;
};
