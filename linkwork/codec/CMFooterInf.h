#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of FooterListInf_s (docs/protocol.md, "Tag records").
class CMFooterInf
{
public:
    static void ReadFooterInf(CSafeMemFile& file, FooterListInf_s& record);
    static void WriteFooterInf(CSafeMemFile& file, const FooterListInf_s& record);
};
