/*
 * Stores one page allowance row per user in TCFaxPageCfg. Each method formats its integers
 * straight into the SQL, while the two free texts travel as bound parameters built by Texts and
 * come back through ReadRow. TableRows runs the reads and changes, and the method name passed to
 * it identifies the caller.
 */
#include "CDBFaxPageCfg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCFaxPageCfg";

void ReadRow(const CppSQLite3Query& query, FaxPageCfg_s& cfg)
{
    // Columns are fetched by name, so the order SELECT * yields them in does not matter.
    cfg.UserID = query.GetIntField("UserID");
    cfg.TotalPage = query.GetIntField("TotalPage");
    cfg.SentPage = query.GetIntField("SentPage");
    cfg.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    cfg.Data = DecodeUtf8Escapes(query.GetStringField("Data"));
}

DaoParams Texts(const FaxPageCfg_s& cfg)
{
    // Binding keeps quotes in either text from ending the SQL literal. The names here must match
    // the placeholders in both the INSERT and the UPDATE.
    return {{QStringLiteral("Remark"), TableRows::Stored(cfg.Remark)},
            {QStringLiteral("Data"), TableRows::Stored(cfg.Data)}};
}

} // namespace

bool CDBFaxPageCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "UserID", "TotalPage", "SentPage", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBFaxPageCfg::GetFaxPageCfg(int userId, FaxPageCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "UserID", userId);
    return TableRows::ReadFirst("CDBFaxPageCfg::GetFaxPageCfg", sql, {}, cfg, &ReadRow);
}

bool CDBFaxPageCfg::AddFaxPageCfg(FaxPageCfg_s& cfg)
{
    SqlBuffer sql;
    // UserID is given explicitly, so AUTOINCREMENT does not choose it: user 42 gets key 42, and a
    // second insert for 42 breaks the primary key.
    FormatSql(sql, "INSERT INTO %s(UserID, TotalPage, SentPage, Remark, Data) VALUES(%d, %d, %d, :Remark, :Data);",
              kTable, cfg.UserID, cfg.TotalPage, cfg.SentPage);
    return TableRows::Change("CDBFaxPageCfg::AddFaxPageCfg", sql, Texts(cfg));
}

bool CDBFaxPageCfg::ModiFaxPageCfg(FaxPageCfg_s& cfg)
{
    SqlBuffer sql;
    // UserID comes last in the arguments because its placeholder is in the WHERE clause. An UPDATE
    // creates no row, so a new user needs AddFaxPageCfg first.
    FormatSql(sql, "UPDATE %s SET TotalPage = %d, SentPage = %d, Remark = :Remark, Data = :Data WHERE UserID = %d;",
              kTable, cfg.TotalPage, cfg.SentPage, cfg.UserID);
    return TableRows::Change("CDBFaxPageCfg::ModiFaxPageCfg", sql, Texts(cfg));
}

bool CDBFaxPageCfg::DelFaxPageCfg(int userId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "UserID", userId);
    return TableRows::Change("CDBFaxPageCfg::DelFaxPageCfg", sql);
}
