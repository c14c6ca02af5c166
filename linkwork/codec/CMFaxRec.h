#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of Record_s (docs/protocol.md, "Tag records").
class CMFaxRec
{
public:
    static void ReadFaxRec(CSafeMemFile& file, Record_s& record);
    static void WriteFaxRec(CSafeMemFile& file, const Record_s& record);
};
