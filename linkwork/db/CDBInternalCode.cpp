/*
 * Reads and writes the internal code records, one row per RecID. The text columns are bound as
 * parameters built by Texts, and only the integer key is formatted into the SQL. On the way back
 * ReadRow decodes the escapes in the same four columns, so a new text column has to be added to
 * both functions as well as to the statements.
 */
#include "CDBInternalCode.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCInternalCode";

void ReadRow(const CppSQLite3Query& query, InternalCode_s& code)
{
    code.RecID = query.GetIntField("RecID");
    code.Code = DecodeUtf8Escapes(query.GetStringField("Code"));
    code.Province = DecodeUtf8Escapes(query.GetStringField("Province"));
    code.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    code.Data = DecodeUtf8Escapes(query.GetStringField("Data"));
}

// The names must equal the placeholders in the insert and the update without their colon: Code
// fills :Code. Both statements use all four, so one list serves them.
DaoParams Texts(const InternalCode_s& code)
{
    return {{QStringLiteral("Code"), TableRows::Stored(code.Code)},
            {QStringLiteral("Province"), TableRows::Stored(code.Province)},
            {QStringLiteral("Remark"), TableRows::Stored(code.Remark)},
            {QStringLiteral("Data"), TableRows::Stored(code.Data)}};
}

} // namespace

bool CDBInternalCode::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "Code", "Province", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBInternalCode::GetInternalCode(int recId, InternalCode_s& code)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "RecID", recId);
    return TableRows::ReadFirst("CDBInternalCode::GetInternalCode", sql, {}, code, &ReadRow);
}

// The vector is emptied before the read, so after a failure the caller does not find rows of an
// earlier call in it. No order is asked for.
bool CDBInternalCode::GetInternalCodes(std::vector<InternalCode_s>& codes)
{
    codes.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBInternalCode::GetInternalCodes", sql, {}, codes, &ReadRow);
}

bool CDBInternalCode::AddInternalCode(InternalCode_s& code)
{
    SqlBuffer sql;
    // The key comes from the record and not from AUTOINCREMENT, so a RecID already in use makes
    // the insert fail on the primary key.
    FormatSql(sql, "INSERT INTO %s(RecID, Code, Province, Remark, Data) VALUES(%d, :Code, :Province, :Remark, :Data);",
              kTable, code.RecID);
    return TableRows::Change("CDBInternalCode::AddInternalCode", sql, Texts(code));
}

bool CDBInternalCode::ModiInternalCode(InternalCode_s& code)
{
    SqlBuffer sql;
    // RecID only selects the row and is not changed; the four texts are replaced together, so the
    // record must be filled completely beforehand.
    FormatSql(sql, "UPDATE %s SET Code = :Code, Province = :Province, Remark = :Remark, Data = :Data WHERE RecID = %d;",
              kTable, code.RecID);
    return TableRows::Change("CDBInternalCode::ModiInternalCode", sql, Texts(code));
}

bool CDBInternalCode::DelInternalCode(int recId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "RecID", recId);
    return TableRows::Change("CDBInternalCode::DelInternalCode", sql);
}
