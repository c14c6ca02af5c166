#pragma once
// A web server on 127.0.0.1 (a port the kernel chooses) that answers every request with one fixed
// HTTP response, and keeps the requests it got.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

class TestHttpServer : public QTcpServer {
public:
    TestHttpServer(int status, QByteArray body);

    // The address of path on this server.
    QString Url(const char* path) const;

    QList<QByteArray> m_requests;

private:
    int m_status;
    QByteArray m_body;
};
