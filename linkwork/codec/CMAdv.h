#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of AdvInf_s (docs/protocol.md, "Tag records").
class CMAdv
{
public:
    static void ReadAudit(CSafeMemFile& file, AdvInf_s& record);
    static void WriteAudit(CSafeMemFile& file, const AdvInf_s& record);
};
