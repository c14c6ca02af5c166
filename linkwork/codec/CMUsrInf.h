#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of UserInfo_s (docs/protocol.md, "Tag records").
class CMUsrInf
{
public:
    static void ReadUsrInf(CSafeMemFile& file, UserInfo_s& record);
    static void WriteUsrInf(CSafeMemFile& file, const UserInfo_s& record);
};
