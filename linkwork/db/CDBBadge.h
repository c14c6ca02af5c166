#pragma once
// The table TCBadgeList: the seals the user may place on faxes, keyed by the server's seal id.
// Path is the bare name of the seal file in the user's Badges folder. Only the five stored
// members of a record are read and written; its local members are the seal picker's own.
#include "Records.h"

#include <QString>

#include <vector>

class CDBBadge
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One seal by id; false and the record untouched when there is none.
    static bool GetBadge(int badgeId, BadgeList_s& badge);
    // Every seal; the list is emptied first.
    static bool GetBadges(std::vector<BadgeList_s>& badges);
    // The seals whose BadgeName is LIKE the pattern ("*" any run of characters, "?" one); the
    // list is emptied first.
    static bool GetBadge(std::vector<BadgeList_s>& badges, const QString& pattern);
    // Inserts with the record's own id; false when that id is taken.
    static bool AddBadge(BadgeList_s& badge);
    static bool ModiBadge(BadgeList_s& badge);
    static bool DelBadge(int badgeId);
};
