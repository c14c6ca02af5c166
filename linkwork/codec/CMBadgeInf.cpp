/*
 * Reads and writes BadgeList_s through one table, tags 112 to 116, so a tag changed there changes
 * for both directions at once.
 */
#include "CMBadgeInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<BadgeList_s> kBadgeInf[] = {
    I(112, &BadgeList_s::BadgeID), T(113, &BadgeList_s::BadgeName), T(114, &BadgeList_s::Path),
    T(115, &BadgeList_s::Type), T(116, &BadgeList_s::Remark)
};

} // namespace

void CMBadgeInf::ReadBadgeInf(CSafeMemFile& file, BadgeList_s& record)
{
    Read(file, record, kBadgeInf);
}

void CMBadgeInf::WriteBadgeInf(CSafeMemFile& file, const BadgeList_s& record)
{
    Write(file, record, kBadgeInf);
}
