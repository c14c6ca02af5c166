#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of UserInfo_s (docs/protocol.md, "Tag records").
class CMUsrInf
{
public:
    static void ReadUsrInf(CSafeMemFile& file, UserInfo_s& record);
    static void WriteUsrInf(CSafeMemFile& file, const UserInfo_s& record);
    // Whether a whole record of at least one tag lies at the file's position (left there): a cut
    // record would read as a user of empty fields, and a record of no tags names no user.
    static bool HasUsrInf(CSafeMemFile& file);
};
