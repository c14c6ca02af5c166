#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of ContactInfo_s (docs/protocol.md, "Tag records").
class CMContactInf
{
public:
    static void ReadContactInf(CSafeMemFile& file, ContactInfo_s& record);
    static void WriteContactInf(CSafeMemFile& file, const ContactInfo_s& record);
};
