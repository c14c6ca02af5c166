#pragma once
// The table TCGlobalCfg: the three flags the server sets for the whole system (one row, no key).
#include "Records.h"

#include <QString>

class CDBGlobalCfg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // The first row, each flag true when its number is not 0; false and the record untouched
    // when the table is empty.
    static bool GetGlobalCfg(GlobalCfg_s& cfg);
    static bool AddGlobalCfg(GlobalCfg_s& cfg);
    // Every row takes the flags; an empty table stays empty.
    static bool ModiGlobalCfg(GlobalCfg_s& cfg);
    static bool DelGlobalCfg();
};
