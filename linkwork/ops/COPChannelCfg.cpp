/*
 * Requests the configuration of the lines and stores the reply. Each entry is written as soon as
 * it is read, so those ahead of a cut or refused entry stay stored.
 */
#include "COPChannelCfg.h"

#include "CDBChannelCfg.h"
#include "CMChannelCfg.h"
#include "NotStored.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

void COPChannelCfg::SendFetchChCfg()
{
    QueueRequest(186);
}

void COPChannelCfg::HandleChCfg(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const unsigned int count = body.ReadUInt16();
    for (unsigned int n = 0; n < count && TagCodec::Fits(body); ++n) {
        ChannelConfig_s config;
        CMChannelCfg::ReadAudit(body, config);
        ChannelConfig_s stored;
        // The row read into stored only settles whether the line is known; its values are not
        // used.
        const bool written = CDBChannelCfg::GetOneChannel(config.CardID, config.Channel, stored)
                                 ? CDBChannelCfg::ModiChCfg(config)
                                 : CDBChannelCfg::AddChCfg(config);
        // The database refuses the rest as well; the next log-on asks for every line again.
        if (!written) {
            TellNotStored(NOTSTORED_CHANNELS, NOTSTORED_ASKED);
            return;
        }
    }
}
