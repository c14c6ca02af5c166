#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of CoverListInf_s (docs/protocol.md, "Tag records").
class CMCoverInf
{
public:
    static void ReadCoverInf(CSafeMemFile& file, CoverListInf_s& record);
    static void WriteCoverInf(CSafeMemFile& file, const CoverListInf_s& record);
};
