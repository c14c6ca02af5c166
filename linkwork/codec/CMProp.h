#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of Property_s (docs/protocol.md, "Tag records").
class CMProp
{
public:
    static void ReadProp(CSafeMemFile& file, Property_s& record);
    static void WriteProp(CSafeMemFile& file, const Property_s& record);
};
