#pragma once
// The table TCBadgeList: the seals the user may place on faxes.
#include <QString>

class CDBBadge
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
