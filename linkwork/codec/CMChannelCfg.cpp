/*
 * Reads and writes ChannelConfig_s through one table shared by both directions.
 */
#include "CMChannelCfg.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// Tags 17 to 29, without a gap. A member left out of this table would be neither read nor written
// by the two methods below, as they pass nothing else to describe the record.
const Field<ChannelConfig_s> kChannelCfg[] = {
    T(17, &ChannelConfig_s::CardID), I(18, &ChannelConfig_s::Channel),
    T(19, &ChannelConfig_s::ChannelName), T(20, &ChannelConfig_s::TelNum),
    T(21, &ChannelConfig_s::PreNum), T(22, &ChannelConfig_s::FavourableNumInland),
    T(23, &ChannelConfig_s::FavourableNumIntern), T(24, &ChannelConfig_s::Type),
    I(25, &ChannelConfig_s::RingTime), T(26, &ChannelConfig_s::Category),
    T(27, &ChannelConfig_s::OrgID), T(28, &ChannelConfig_s::Remark), T(29, &ChannelConfig_s::Data)
};

} // namespace

void CMChannelCfg::ReadAudit(CSafeMemFile& file, ChannelConfig_s& record)
{
    Read(file, record, kChannelCfg);
}

void CMChannelCfg::WriteAudit(CSafeMemFile& file, const ChannelConfig_s& record)
{
    Write(file, record, kChannelCfg);
}
