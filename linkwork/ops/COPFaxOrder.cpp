#include "COPFaxOrder.h"

#include "CDBFaxOrder.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "OpQueue.h"
#include "ServerFax.h"
#include "ServerFaxFiling.h"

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
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    // A record the database refuses leaves no file behind, and the main window names the fax; a
    // later request for its order number fetches it again.
    if (CDBFaxOrder::AddFaxRec(fax.record) > 0)
        COPFaxFile::FreeOneFaxFile(fax.file);
    else
        SettleServerFax(fax, false);
}
