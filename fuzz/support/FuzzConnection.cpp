/*
 * Binds a loopback listener, passes its port to CreateConnect and runs the event loop until
 * IsConnected holds, aborting after about ten seconds.
 */
#include "FuzzConnection.h"

#include "Linkwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

void ConnectToSilentPeer()
{
    // The kernel completes the connection on the listener's backlog: nothing need ever accept it.
    static const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname writes it back here for
    // CreateConnect.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    CreateConnect(u"127.0.0.1", ntohs(address.sin_port));
    QElapsedTimer waited;
    waited.start();
    while (!IsConnected()) {
        if (waited.elapsed() > 10000)
            std::abort();
        // Each pass handles events for about 50 ms at most, so the deadline is checked between
        // passes.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}
