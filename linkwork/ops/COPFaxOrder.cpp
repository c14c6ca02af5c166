#include "COPFaxOrder.h"

#include "CServer.h"
#include "OpQueue.h"
#include "ServerFaxFiling.h"

namespace {

// An ordered fax is kept as the server sent it, in the order table. One handed over again (the
// same order asked for twice) is held once: a copy that brings the pages the held one lacks takes
// its row, any other is not stored again.
const ServerFaxFiling kOrdered = {
    {}, ServerFaxFiling::AS_NAMED, -1, 0, true, 0, 0, 0, ServerFaxFiling::PRINT_NEVER, {}, nullptr, ServerFaxFiling::ORDERS};

} // namespace

void COPFaxOrder::SendReceiveReq(const std::vector<QString>& orderNumbers)
{
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(CServer::GetUserInfo().SUserID));
    body.WriteUInt32(static_cast<unsigned int>(orderNumbers.size()));
    for (const QString& number : orderNumbers)
        body.WriteString(number);
    QueueRequest(187, body);
}

void COPFaxOrder::ReceiveFax(Packet* packet)
{
    // A record the database refuses leaves no file behind, and the main window names the fax; a
    // later request for its order number fetches it again.
    FileServerFax(packet, kOrdered);
}
