/*
 * Asks for a user's page allowance and stores the reply, as a changed row or a new one; a write
 * that fails is reported through TellNotStored.
 */
#include "COPFaxPageCfg.h"

#include "CDBFaxPageCfg.h"
#include "CMFaxPageCfg.h"
#include "NotStored.h"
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
    // The lookup goes by the user id in the reply, and its result only chooses between change and
    // add: what is written is the received record, not the stored one.
    const bool written = CDBFaxPageCfg::GetFaxPageCfg(received.UserID, stored)
                             ? CDBFaxPageCfg::ModiFaxPageCfg(received)
                             : CDBFaxPageCfg::AddFaxPageCfg(received);
    if (!written)
        TellNotStored(NOTSTORED_PAGE_ALLOWANCE, NOTSTORED_ASKED);
}
