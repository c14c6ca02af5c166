#pragma once
// The table TCAudit: the approval entries of faxes.
#include <QString>

class CDBAudit
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
