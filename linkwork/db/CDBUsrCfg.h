#pragma once
// The table TCUsrCfg: the logged-on user's own preferences, one row. Opening a user's database
// loads that row into CServer::m_UsrPref, so the preferences in memory are always those of the
// user whose database is open.
#include "Records.h"

#include <QString>

class CDBUsrCfg
{
public:
    // Creates the table with the row of a default UsrCfg_s when it is missing (or holds no
    // row); then, or when it exists, CServer::m_UsrPref takes the stored row.
    static bool CreateTable(const QString& tableName);
    // The first row; false and cfg untouched when there is none.
    static bool GetGlobalCfg(UsrCfg_s& cfg);
    static bool AddGlobalCfg(UsrCfg_s& cfg);
    // Every row takes the record (the table keeps one).
    static bool ModiGlobalCfg(UsrCfg_s& cfg);
    static bool DelGlobalCfg();
};
