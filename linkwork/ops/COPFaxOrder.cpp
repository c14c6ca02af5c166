#include "COPFaxOrder.h"

#include "CDBFaxOrder.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"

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
    Record_s record;
    CPartFile* file = nullptr;
    if (!ReadRecordWithFile(packet, record, file))
        return;
    CDBFaxOrder::AddFaxRec(record);
    COPFaxFile::FreeOneFaxFile(file);
}
