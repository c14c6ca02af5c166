/*
 * Stores and fetches the rows of TCInternationalCode. The reads and changes format an SQL text
 * that holds the table name and the integer id, and TableRows runs it, with ReadRow turning a row
 * into a record. Texts are never written into the SQL: they are bound through TableRows::Stored on
 * the way in, and ReadRow decodes their escapes on the way out. A new text column therefore has to
 * be added to CreateTable, ReadRow, Texts, the INSERT and the UPDATE together.
 */
#include "CDBInternationalCode.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCInternationalCode";

void ReadRow(const CppSQLite3Query& query, InternationalCode_s& code)
{
    code.RecID = query.GetIntField("RecID");
    code.Code = DecodeUtf8Escapes(query.GetStringField("Code"));
    code.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    code.Data = DecodeUtf8Escapes(query.GetStringField("Data"));
}

DaoParams Texts(const InternationalCode_s& code)
{
    return {{QStringLiteral("Code"), TableRows::Stored(code.Code)},
            {QStringLiteral("Remark"), TableRows::Stored(code.Remark)},
            {QStringLiteral("Data"), TableRows::Stored(code.Data)}};
}

} // namespace

bool CDBInternationalCode::CreateTable(const QString& tableName)
{
    // The UTF-8 bytes need a named local, because constData() below points into them while the
    // statement is formatted.
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "Code", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBInternationalCode::GetInternationalCode(int recId, InternationalCode_s& code)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "RecID", recId);
    return TableRows::ReadFirst("CDBInternationalCode::GetInternationalCode", sql, {}, code, &ReadRow);
}

bool CDBInternationalCode::GetInternationalCodes(std::vector<InternationalCode_s>& codes)
{
    codes.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBInternationalCode::GetInternationalCodes", sql, {}, codes, &ReadRow);
}

bool CDBInternationalCode::AddInternationalCode(InternationalCode_s& code)
{
    SqlBuffer sql;
    // Giving RecID explicitly keeps AUTOINCREMENT from choosing a number, so the row stays under
    // the id the record came with.
    FormatSql(sql, "INSERT INTO %s(RecID, Code, Remark, Data) VALUES(%d, :Code, :Remark, :Data);", kTable, code.RecID);
    return TableRows::Change("CDBInternationalCode::AddInternationalCode", sql, Texts(code));
}

bool CDBInternationalCode::ModiInternationalCode(InternationalCode_s& code)
{
    SqlBuffer sql;
    // The id only selects the row. An id without a row matches nothing, which SQLite does not
    // treat as an error.
    FormatSql(sql, "UPDATE %s SET Code = :Code, Remark = :Remark, Data = :Data WHERE RecID = %d;", kTable,
              code.RecID);
    return TableRows::Change("CDBInternationalCode::ModiInternationalCode", sql, Texts(code));
}

bool CDBInternationalCode::DelInternationalCode(int recId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "RecID", recId);
    return TableRows::Change("CDBInternationalCode::DelInternationalCode", sql);
}
