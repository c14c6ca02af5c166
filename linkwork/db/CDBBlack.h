#pragma once
// The table TCBlacklist: the blocked fax numbers.
#include <QString>

class CDBBlack
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
