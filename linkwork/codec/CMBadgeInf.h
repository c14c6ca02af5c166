#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of BadgeList_s (docs/protocol.md, "Tag records").
class CMBadgeInf
{
public:
    static void ReadBadgeInf(CSafeMemFile& file, BadgeList_s& record);
    static void WriteBadgeInf(CSafeMemFile& file, const BadgeList_s& record);
};
