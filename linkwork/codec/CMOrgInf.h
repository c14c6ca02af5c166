#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of OrgInf_s (docs/protocol.md, "Tag records").
class CMOrgInf
{
public:
    static void ReadOrgInf(CSafeMemFile& file, OrgInf_s& record);
    static void WriteOrgInf(CSafeMemFile& file, const OrgInf_s& record);
};
