#pragma once
// The table TCFaxPageCfg: the page allowance of each user, keyed by the server's user id.
#include "Records.h"

#include <QString>

class CDBFaxPageCfg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // The allowance of a user; false and the record untouched when there is none.
    static bool GetFaxPageCfg(int userId, FaxPageCfg_s& cfg);
    // Inserts with the record's user id; false when that user already has a row.
    static bool AddFaxPageCfg(FaxPageCfg_s& cfg);
    static bool ModiFaxPageCfg(FaxPageCfg_s& cfg);
    static bool DelFaxPageCfg(int userId);
};
