/*
 * Holds the state of the fax lines in TCChStatus, with no state of its own between calls.
 * Inserting uses the record's RecordID, but lookup, update and delete go by channel and card
 * together. The channel is formatted into the SQL as an integer and the card is bound as ":card",
 * supplied by CardParam where it is the only text and by Texts where the whole record is written.
 */
#include "CDBChStatus.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCChStatus";

void ReadRow(const CppSQLite3Query& query, ChStatus_s& status)
{
    status.RecordID = query.GetIntField("RecordID");
    status.ChID = query.GetIntField("ChID");
    status.chType = query.GetIntField("chType");
    status.CardID = DecodeUtf8Escapes(query.GetStringField("CardID"));
    status.ChStatus = DecodeUtf8Escapes(query.GetStringField("ChStatus"));
    status.ChNumber = DecodeUtf8Escapes(query.GetStringField("ChNumber"));
    status.DTMF = DecodeUtf8Escapes(query.GetStringField("DTMF"));
}

DaoParams CardParam(const QString& cardId)
{
    // The placeholder is "card", not the column name CardID; the statements and Texts have to use
    // the same spelling.
    return {{QStringLiteral("card"), TableRows::Stored(cardId)}};
}

DaoParams Texts(const ChStatus_s& status)
{
    // The card comes first here but last in the update statement, so these values rely on being
    // matched by name, not by position.
    return {{QStringLiteral("card"), TableRows::Stored(status.CardID)},
            {QStringLiteral("ChStatus"), TableRows::Stored(status.ChStatus)},
            {QStringLiteral("ChNumber"), TableRows::Stored(status.ChNumber)},
            {QStringLiteral("DTMF"), TableRows::Stored(status.DTMF)}};
}

} // namespace

bool CDBChStatus::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text);",
        table.constData(),
        "RecordID", "ChID", "chType", "CardID", "ChStatus", "ChNumber", "DTMF");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBChStatus::GetChStatusByChID(const QString& cardId, int chId, ChStatus_s& status)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE ChID = %d AND CardID = :card;", kTable, chId);
    return TableRows::ReadFirst("CDBChStatus::GetChStatusByChID", sql, CardParam(cardId), status, &ReadRow);
}

bool CDBChStatus::GetChStatus(std::vector<ChStatus_s>& states)
{
    states.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBChStatus::GetChStatus", sql, {}, states, &ReadRow);
}

bool CDBChStatus::AddChStatus(ChStatus_s& status)
{
    SqlBuffer sql;
    // Only RecordID is unique. Adding the same card and channel under a second RecordID gives the
    // line two rows, so a caller that wants one row per line looks it up with GetChStatusByChID
    // first.
    FormatSql(sql,
              "INSERT INTO %s(RecordID, ChID, chType, CardID, ChStatus, ChNumber, DTMF) "
              "VALUES(%d, %d, %d, :card, :ChStatus, :ChNumber, :DTMF);",
              kTable, status.RecordID, status.ChID, status.chType);
    return TableRows::Change("CDBChStatus::AddChStatus", sql, Texts(status));
}

bool CDBChStatus::ModiChStatus(ChStatus_s& status)
{
    SqlBuffer sql;
    // RecordID is not among the columns set, and the record's own value is ignored. Channel 3 of
    // card "A" and channel 3 of card "B" are different rows, which is why both conditions are
    // needed.
    FormatSql(sql,
              "UPDATE %s SET chType = %d, ChStatus = :ChStatus, ChNumber = :ChNumber, DTMF = :DTMF "
              "WHERE ChID = %d AND CardID = :card;",
              kTable, status.chType, status.ChID);
    return TableRows::Change("CDBChStatus::ModiChStatus", sql, Texts(status));
}

bool CDBChStatus::DelChStatus(const QString& cardId, int chId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE ChID = %d AND CardID = :card;", kTable, chId);
    return TableRows::Change("CDBChStatus::DelChStatus", sql, CardParam(cardId));
}

bool CDBChStatus::DelAllChStatus()
{
    SqlBuffer sql;
    // Without a WHERE clause every row goes, for all cards; the table itself stays.
    FormatSql(sql, "DELETE FROM %s;", kTable);
    return TableRows::Change("CDBChStatus::DelAllChStatus", sql);
}
