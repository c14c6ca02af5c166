#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of GlobalCfg_s (docs/protocol.md, "Tag records").
class CMGlobalCfg
{
public:
    static void ReadGlobalCfg(CSafeMemFile& file, GlobalCfg_s& record);
    static void WriteGlobalCfg(CSafeMemFile& file, const GlobalCfg_s& record);
};
