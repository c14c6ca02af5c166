#pragma once
// The table TCChStatus: the last reported state of each fax line.
#include <QString>

class CDBChStatus
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
