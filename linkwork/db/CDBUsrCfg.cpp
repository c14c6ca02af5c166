/*
 * Moves one record of preferences between UsrCfg_s and its table: numbers are formatted into the
 * SQL text, while the texts travel as bound parameters. CreateTable ties the rest together,
 * filling CServer::m_UsrPref from the stored row or, when it gets none, from defaults that it also
 * inserts. The other methods work on the table alone and leave that shared copy to their callers.
 */
#include "CDBUsrCfg.h"

#include "CClientDBManager.h"
#include "CServer.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

void ReadRow(const CppSQLite3Query& query, UsrCfg_s& cfg)
{
    // Flags come back as exactly 0 or 1: a stored 5 reads as 1.
    cfg.bInterval = query.GetIntField("bInterval") != 0 ? 1 : 0;
    cfg.nIntervalMin = query.GetIntField("nIntervalMin");
    cfg.strDBSyncData = DecodeUtf8Escapes(query.GetStringField("strDBSyncData"));
    cfg.bPrintDir = query.GetIntField("bPrintDir") != 0 ? 1 : 0;
    cfg.bPrintInner = query.GetIntField("bPrintInner") != 0 ? 1 : 0;
    cfg.bPrintHall = query.GetIntField("bPrintHall") != 0 ? 1 : 0;
    cfg.strPrinter = DecodeUtf8Escapes(query.GetStringField("strPrinter"));
    cfg.strFaxHallUpdate = DecodeUtf8Escapes(query.GetStringField("strFaxHallUpdate"));
}

// Shared by the insert and the update, so each name here must match a placeholder in both
// statements.
DaoParams Texts(const UsrCfg_s& cfg)
{
    return {{QStringLiteral("strDBSyncData"), TableRows::Stored(cfg.strDBSyncData)},
            {QStringLiteral("strPrinter"), TableRows::Stored(cfg.strPrinter)},
            {QStringLiteral("strFaxHallUpdate"), TableRows::Stored(cfg.strFaxHallUpdate)}};
}

} // namespace

// The row methods name TCUsrCfg themselves, so a table created under another name would not be the
// one they read and write.
bool CDBUsrCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(), "bInterval", "nIntervalMin", "strDBSyncData", "bPrintDir", "bPrintInner", "bPrintHall",
        "strPrinter", "strFaxHallUpdate");
    return CClientDBManager::Guard("CDBUsrCfg::CreateTable", false, [&] {
        if (CClientDBManager::IsTabExist(table.constData())) {
            // A table without its row would keep the previous user's preferences in memory and
            // could not store this user's: it gets the default row like a new one.
            if (GetGlobalCfg(CServer::m_UsrPref))
                return true;
        } else {
            CClientDBManager::Execute(sql);
        }
        UsrCfg_s defaults;
        // Memory takes the defaults before the insert, so they apply even if storing them fails;
        // the result tells only about the insert.
        CServer::m_UsrPref = defaults;
        return AddGlobalCfg(defaults);
    });
}

bool CDBUsrCfg::GetGlobalCfg(UsrCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", "TCUsrCfg");
    return TableRows::ReadFirst("CDBUsrCfg::GetGlobalCfg", sql, {}, cfg, &ReadRow);
}

// Adds a row without looking for an existing one; CreateTable calls it only after getting no row.
bool CDBUsrCfg::AddGlobalCfg(UsrCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql,
        "INSERT INTO %s(bInterval,nIntervalMin,strDBSyncData,bPrintDir,bPrintInner,bPrintHall,strPrinter,"
        "strFaxHallUpdate) values(%d, %d, :strDBSyncData, %d, %d, %d, :strPrinter, :strFaxHallUpdate);",
        "TCUsrCfg", cfg.bInterval, cfg.nIntervalMin, cfg.bPrintDir, cfg.bPrintInner, cfg.bPrintHall);
    return TableRows::Change("CDBUsrCfg::AddGlobalCfg", sql, Texts(cfg));
}

bool CDBUsrCfg::ModiGlobalCfg(UsrCfg_s& cfg)
{
    SqlBuffer sql;
    // There is no WHERE because the table has no key column; on an empty table this stores
    // nothing.
    FormatSql(sql,
        "UPDATE %s SET bInterval = %d, nIntervalMin = %d, strDBSyncData = :strDBSyncData, bPrintDir = %d, "
        "bPrintInner = %d, bPrintHall = %d, strPrinter = :strPrinter, strFaxHallUpdate = :strFaxHallUpdate;",
        "TCUsrCfg", cfg.bInterval, cfg.nIntervalMin, cfg.bPrintDir, cfg.bPrintInner, cfg.bPrintHall);
    return TableRows::Change("CDBUsrCfg::ModiGlobalCfg", sql, Texts(cfg));
}

// The table itself stays, so the next CreateTable finds no row and inserts the defaults again.
bool CDBUsrCfg::DelGlobalCfg()
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s ;", "TCUsrCfg");
    return TableRows::Change("CDBUsrCfg::DelGlobalCfg", sql);
}
