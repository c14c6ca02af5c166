#include "COPChStatus.h"

#include "CDBChStatus.h"
#include "CLinkwork.h"
#include "Linkwork.h"
#include "Packet.h"
#include "ReadChStatus.h"
#include "TagCodec.h"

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
    for (ChStatus_s& state : states) {
        ChStatus_s stored;
        if (CDBChStatus::GetChStatusByChID(state.CardID, state.ChID, stored))
            CDBChStatus::ModiChStatus(state);
        else
            CDBChStatus::AddChStatus(state);
        SendMessage(mainWnd, WM_LW_CHSTATUS, reinterpret_cast<WParam>(&state), 0);
    }
}
