#pragma once
// The table TCChannelConfig: the configuration of the server's fax lines (no key).
#include <QString>

class CDBChannelCfg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
