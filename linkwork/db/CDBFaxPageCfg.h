#pragma once
// The table TCFaxPageCfg: the page allowance of each user.
#include <QString>

class CDBFaxPageCfg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
