#pragma once
// The table TCGlobalCfg: the three flags the server sets for the whole system (one row, no key).
#include <QString>

class CDBGlobalCfg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
