#include "COPFaxOrder.h"

#include "CDBFaxOrder.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "OpQueue.h"
#include "ServerFax.h"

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
    Record_s& record = fax.record;
    CDBFaxOrder::AddFaxRec(record);
    COPFaxFile::FreeOneFaxFile(fax.file);
}
