/*
 * Reads the stored seals and hands their BadgeID values to QueueKeys.
 */
#include "COPBadge.h"

#include "CDBBadge.h"
#include "OpQueue.h"

#include <vector>

void COPBadge::SendBadge()
{
    std::vector<BadgeList_s> badges;
    CDBBadge::GetBadges(badges);
    QueueKeys(137, badges, &BadgeList_s::BadgeID);
}
