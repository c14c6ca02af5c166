/*
 * Stores and reads the system-wide flags as integers in a table without a key. Since no statement
 * here has a WHERE clause, an update or a delete touches every row and a read takes the first one.
 * To set the flags when the table may be empty, a caller needs AddGlobalCfg, because an update
 * creates no row.
 */
#include "CDBGlobalCfg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"

namespace {

void ReadRow(const CppSQLite3Query& query, GlobalCfg_s& cfg)
{
    cfg.HideCC = query.GetIntField("HideCC") != 0;
    cfg.CheckExpLast = query.GetIntField("CheckExpLast") != 0;
    cfg.BadgeExpLast = query.GetIntField("BadgeExpLast") != 0;
}

} // namespace

bool CDBGlobalCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer);",
        table.constData(),
        "HideCC", "CheckExpLast", "BadgeExpLast");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBGlobalCfg::GetGlobalCfg(GlobalCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", "TCGlobalCfg");
    return TableRows::ReadFirst("CDBGlobalCfg::GetGlobalCfg", sql, {}, cfg, &ReadRow);
}

// Always inserts and never replaces. A second call without DelGlobalCfg in between leaves two
// rows, of which GetGlobalCfg reads just one.
bool CDBGlobalCfg::AddGlobalCfg(GlobalCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql, "INSERT INTO TCGlobalCfg(HideCC,CheckExpLast,BadgeExpLast) values(%d, %d, %d);", cfg.HideCC ? 1 : 0,
              cfg.CheckExpLast ? 1 : 0, cfg.BadgeExpLast ? 1 : 0);
    return TableRows::Change("CDBGlobalCfg::AddGlobalCfg", sql);
}

bool CDBGlobalCfg::ModiGlobalCfg(GlobalCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql, "UPDATE TCGlobalCfg SET HideCC= %d,CheckExpLast= %d,BadgeExpLast= %d;", cfg.HideCC ? 1 : 0,
              cfg.CheckExpLast ? 1 : 0, cfg.BadgeExpLast ? 1 : 0);
    return TableRows::Change("CDBGlobalCfg::ModiGlobalCfg", sql);
}

bool CDBGlobalCfg::DelGlobalCfg()
{
    SqlBuffer sql;
    // Empties the table but keeps it, so AddGlobalCfg can follow without another CreateTable.
    FormatSql(sql, "DELETE FROM %s ;", "TCGlobalCfg");
    return TableRows::Change("CDBGlobalCfg::DelGlobalCfg", sql);
}
