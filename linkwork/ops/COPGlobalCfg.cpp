/*
 * Requests the server-wide settings with an empty body and merges the reply into the one stored
 * row, or adds a row when none can be fetched.
 */
#include "COPGlobalCfg.h"

#include "CDBGlobalCfg.h"
#include "CMGlobalCfg.h"
#include "NotStored.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

void COPGlobalCfg::SendGlobalCfg()
{
    QueueRequest(188);
}

void COPGlobalCfg::ReceiveGlobalCfg(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    // A cut record would pass the defaults off as the server's settings.
    if (!TagCodec::Fits(body))
        return;
    GlobalCfg_s received;
    // Set before decoding, so a flag missing from the reply keeps its value here: a reply with
    // only HideCC on leaves the other two true.
    received.HideCC = false;
    received.CheckExpLast = true;
    received.BadgeExpLast = true;
    CMGlobalCfg::ReadGlobalCfg(body, received);
    GlobalCfg_s stored;
    bool written = false;
    if (CDBGlobalCfg::GetGlobalCfg(stored)) {
        // Only the three flags are copied over; anything else in the stored row is written back as
        // it was read.
        stored.HideCC = received.HideCC;
        stored.CheckExpLast = received.CheckExpLast;
        stored.BadgeExpLast = received.BadgeExpLast;
        written = CDBGlobalCfg::ModiGlobalCfg(stored);
    } else {
        written = CDBGlobalCfg::AddGlobalCfg(received);
    }
    if (!written)
        TellNotStored(NOTSTORED_GLOBAL_SETTINGS, NOTSTORED_ASKED);
}
