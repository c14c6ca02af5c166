// The replies the connection reads itself rather than handing them to an operation: the first
// byte picks the opcode (130 the log-on reply, 165 the server's time, 175 the answer to a
// pre-check), the rest is its body, dispatched as a received packet against a real user
// database with no user logged on. A log-on reply logs on only when it says so; the server's
// time is usable as the client uses it (the local clock plus the difference); an answer to a
// pre-check reaches the main frame whole. Any read outside a buffer, undefined behaviour, leak or
// crash is a finding.
#include "CClientSocket.h"
#include "CServer.h"
#include "FuzzCheck.h"
#include "FuzzProcess.h"
#include "FuzzUser.h"
#include "Linkwork.h"
#include "Packet.h"
#include "WndMessages.h"

#include <QDateTime>

#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

const uint8_t kOpcodes[] = {130, 165, 175};

const Packet* g_forwarded = nullptr;
int g_forwards = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzProcess(argc, argv);
    LogOnFuzzUser();
    SetMainWnd(RegisterMsgTarget(nullptr, [](unsigned int msg, WParam w, LParam) -> LResult {
        if (msg == WM_LW_AUDITERROR) {
            g_forwarded = reinterpret_cast<const Packet*>(w);
            ++g_forwards;
        }
        return 0;
    }));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static CClientSocket connection;
    const uint8_t opcode = kOpcodes[data[0] % sizeof kOpcodes];
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    Packet packet(opcode, static_cast<unsigned int>(length), 0xF3, false);
    if (length)
        std::memcpy(packet.pBuffer, body, length);

    // Nobody logged on, the clocks agreeing, no answer forwarded yet.
    const UserInfo_s before = CServer::GetUserInfo();
    CServer::m_bLogin = false;
    CServer::m_ServerTimeDiff = 0;
    g_forwarded = nullptr;
    g_forwards = 0;

    check(connection.PacketReceived(&packet));
    switch (opcode) {
    case 130:
        // The result byte follows the required client version.
        check(!CServer::m_bLogin
              || (length > 4 && CClientSocket::ErrToLocal(body[4]) == LOGIN_SUCCESS));
        break;
    case 165: {
        if (length < 8)
            check(CServer::m_ServerTimeDiff == 0);
        // As the compose window and the status bar use it.
        const int64_t serverNow = int64_t(std::time(nullptr)) + CServer::m_ServerTimeDiff;
        (void)QDateTime::fromSecsSinceEpoch(serverNow).isValid();
        break;
    }
    default:
        check(g_forwards == 1 && g_forwarded == &packet);
        break;
    }

    // The fuzz user again, for the next input; what a log-on asked the server for went nowhere,
    // as no connection is open.
    CServer::SetUserInfo(before, true);
    CServer::m_bLogin = true;
    return 0;
}
