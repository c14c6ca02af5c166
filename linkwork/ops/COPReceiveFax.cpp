#include "COPReceiveFax.h"

#include "CSafeMemFile.h"
#include "CServer.h"
#include "Linkwork.h"
#include "OpQueue.h"
#include "ServerFaxFiling.h"

namespace {

using Filing = ServerFaxFiling;

// Sending states (waiting, sending, sent, failed) count as received; a recording of such a state
// still goes to the received faxes. The main window shows "收到新的传真" (1974) or "收到新的留言"
// (1975) and prints a fax unless it came from inside the system and the user does not want those.
// A fax the inbox holds already (the server handed it over again) keeps one record.
const Filing kArrival = {
    {{0, 4, 4, "06", 0},
     {1, 4, 4, "06", 0},
     {13, 4, 4, "06", 0},
     {14, 4, 4, "06", 0},
     {6, 4, 3, nullptr, LW_NOTIFY_ARRIVED},
     {7, 5, 3, nullptr, LW_NOTIFY_RECEIVEFAILED}},
    Filing::ROW_OR_SERVERS, 0, 1, false, 0, 1974, 1975, Filing::PRINT_UNLESS_INNER, {3, 4, 5}};

} // namespace

void COPReceiveFax::SendReceiveReq()
{
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(CServer::GetUserInfo().SUserID));
    QueueRequest(141, body);
}

void COPReceiveFax::ReceiveFax(Packet* packet)
{
    FileServerFax(packet, kArrival);
}
