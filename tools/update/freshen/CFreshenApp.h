#pragma once
// Freshen's start: the request code from the command line, the connection to the fax server's
// update service (its address from the client's settings, never written), the request byte, and
// then the progress window until the package has been applied.
#include <udt/udt.h>

#include <QString>
#include <QStringList>

class CFreshenApp {
public:
    virtual ~CFreshenApp() = default;

    // Runs the whole program; returns its exit code.
    int InitInstance(const QStringList& arguments);

    // The request code of a command line: 0xFF when empty, else the low 8 bits of its decimal
    // value (as atoi reads it). Read as a signed byte, a negative code asks for nothing.
    static unsigned char RequestCode(const QStringList& arguments);

    // Resolves host and port, connects a new UDT socket and sends the code. Returns 0 with the
    // socket connected, else the message id (102, 103 or 104) with its text in message and the
    // socket closed.
    static unsigned int ConnectAndRequest(const QString& host, int port, unsigned char code, UDTSOCKET& socket, QString& message);

protected:
    virtual void ShowMessage(const QString& text);
};
