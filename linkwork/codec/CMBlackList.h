#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of BlackInf_s (docs/protocol.md, "Tag records").
class CMBlackList
{
public:
    static void ReadBlackList(CSafeMemFile& file, BlackInf_s& record);
    static void WriteBlackList(CSafeMemFile& file, const BlackInf_s& record);
};
