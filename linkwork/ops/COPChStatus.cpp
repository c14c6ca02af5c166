/*
 * Reads the states into memory, then takes them one by one through the database and on to the main
 * window. A lookup by card and channel decides whether a state changes a row or adds one. Reading
 * stops at the first entry that does not fit, and the states read before it are still handled.
 */
#include "COPChStatus.h"

#include "CDBChStatus.h"
#include "CLinkwork.h"
#include "Linkwork.h"
#include "NotStored.h"
#include "Packet.h"
#include "ReadChStatus.h"
#include "TagCodec.h"

#include <utility>
#include <vector>

void COPChStatus::HandleChStatus(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const unsigned int count = body.ReadUInt16();
    std::vector<ChStatus_s> states;
    for (unsigned int n = 0; n < count && TagCodec::Fits(body); ++n) {
        states.emplace_back();
        ReadChStatus(body, states.back());
    }
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!IsWindow(mainWnd))
        return;
    bool refused = false;
    for (ChStatus_s& state : states) {
        ChStatus_s stored;
        const bool written = CDBChStatus::GetChStatusByChID(state.CardID, state.ChID, stored)
                                 ? CDBChStatus::ModiChStatus(state)
                                 : CDBChStatus::AddChStatus(state);
        // The channel window shows the stored states: a state not stored is not shown as the
        // line's either. The next synchronisation asks for every state again.
        if (!written) {
            // exchange returns the previous value, so the user is told at the first refusal only,
            // however many follow.
            if (!std::exchange(refused, true))
                TellNotStored(NOTSTORED_CHANNEL_STATES, NOTSTORED_ASKED);
            continue;
        }
        // SendMessage returns once the window has handled the message; a posted one could outlive
        // the vector this pointer leads into.
        SendMessage(mainWnd, WM_LW_CHSTATUS, reinterpret_cast<WParam>(&state), 0);
    }
}
