#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of ChannelConfig_s (docs/protocol.md, "Tag records").
class CMChannelCfg
{
public:
    static void ReadAudit(CSafeMemFile& file, ChannelConfig_s& record);
    static void WriteAudit(CSafeMemFile& file, const ChannelConfig_s& record);
};
