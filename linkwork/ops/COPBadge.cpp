#include "COPBadge.h"

#include "CDBBadge.h"
#include "OpQueue.h"

#include <vector>

void COPBadge::SendBadge()
{
    std::vector<BadgeList_s> badges;
    CDBBadge::GetBadges(badges);
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(badges.size()));
    for (const BadgeList_s& badge : badges)
        body.WriteUInt32(static_cast<unsigned int>(badge.BadgeID));
    QueueRequest(137, body);
}
