#include "COPFaxPageCfg.h"

#include "CDBFaxPageCfg.h"
#include "CMFaxPageCfg.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

void COPFaxPageCfg::SendFaxPageCfg(unsigned int userId)
{
    CSafeMemFile body(512);
    body.WriteUInt32(userId);
    QueueRequest(185, body);
}

void COPFaxPageCfg::HandleFaxPageCfg(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    // A cut record would store an allowance of zeros, perhaps for another user.
    if (!TagCodec::Fits(body))
        return;
    FaxPageCfg_s received;
    CMFaxPageCfg::ReadFaxPageCfg(body, received);
    FaxPageCfg_s stored;
    if (CDBFaxPageCfg::GetFaxPageCfg(received.UserID, stored))
        CDBFaxPageCfg::ModiFaxPageCfg(received);
    else
        CDBFaxPageCfg::AddFaxPageCfg(received);
}
