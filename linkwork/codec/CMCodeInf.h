/*
 * Declares a static read and write pair for each of two record types; no object is needed, and a
 * record must be read with its own pair.
 */
#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of InternalCode_s, InternationalCode_s (docs/protocol.md, "Tag records").
class CMCodeInf
{
public:
    static void ReadInternalInf(CSafeMemFile& file, InternalCode_s& record);
    static void WriteInternalInf(CSafeMemFile& file, const InternalCode_s& record);
    static void ReadInternationalInf(CSafeMemFile& file, InternationalCode_s& record);
    static void WriteInternationalInf(CSafeMemFile& file, const InternationalCode_s& record);
};
