#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of FaxPageCfg_s (docs/protocol.md, "Tag records").
class CMFaxPageCfg
{
public:
    static void ReadFaxPageCfg(CSafeMemFile& file, FaxPageCfg_s& record);
    static void WriteFaxPageCfg(CSafeMemFile& file, const FaxPageCfg_s& record);
};
