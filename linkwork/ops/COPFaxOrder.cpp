#include "COPFaxOrder.h"

#include "CDBFaxOrder.h"
#include "CMFaxRec.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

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
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    if (!TagCodec::Fits(body))
        return;
    CPartFile* file = COPFaxFile::FindPartFile(hash);
    Record_s record;
    CMFaxRec::ReadFaxRec(body, record);
    record.StorePath = file ? PartFilePath(*file) : QString();
    CDBFaxOrder::AddFaxRec(record);
    COPFaxFile::FreeOneFaxFile(file);
}
