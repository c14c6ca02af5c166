#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of SealHis_s (docs/protocol.md, "Tag records").
class CMSealHis
{
public:
    static void ReadSealHis(CSafeMemFile& file, SealHis_s& record);
    static void WriteSealHis(CSafeMemFile& file, const SealHis_s& record);
};
