#pragma once
// The table TCGroup: the user's address-book groups and their members.
#include <QString>

class CDBGroup
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
