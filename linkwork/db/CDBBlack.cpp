/*
 * Keeps the blocked fax numbers in TCBlacklist and counts the attempts to change them. Reads go
 * straight to TableRows, whereas insert, update and delete pass through Write, which raises
 * g_changes. A reader that caches an answer compares ChangeCount with the value it kept, so the
 * counter is the one piece of state the methods share.
 */
#include "CDBBlack.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

#include <atomic>

namespace {

const char kTable[] = "TCBlacklist";
// Atomic, so that writes from several threads lose no count. It lives in memory and starts at 0
// with the process, so a kept value means nothing after a restart.
std::atomic<quint64> g_changes{0};

// Every write goes through here and is counted, also one that fails half way.
bool Write(const char* where, const char* sql, const DaoParams& params = {})
{
    ++g_changes;
    // A new method that changes rows has to come through here; calling TableRows::Change directly
    // would leave cached answers in use.
    return TableRows::Change(where, sql, params);
}

void ReadRow(const CppSQLite3Query& query, BlackInf_s& black)
{
    black.BlackID = query.GetIntField("BlackID");
    black.BlackNum = DecodeUtf8Escapes(query.GetStringField("BlackNum"));
    black.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
}

DaoParams Texts(const BlackInf_s& black)
{
    return {{QStringLiteral("BlackNum"), TableRows::Stored(black.BlackNum)},
            {QStringLiteral("Remark"), TableRows::Stored(black.Remark)}};
}

} // namespace

bool CDBBlack::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "BlackID", "BlackNum", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBBlack::GetBlackList(int blackId, BlackInf_s& black)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "BlackID", blackId);
    return TableRows::ReadFirst("CDBBlack::GetBlackList", sql, {}, black, &ReadRow);
}

bool CDBBlack::GetBlackListByNum(const QString& number, BlackInf_s& black)
{
    SqlBuffer sql;
    // The whole text has to be equal: "12345" does not find an entry stored as "0012345". Numbers
    // are not unique in the table, so a number added twice has two rows, of which one is returned.
    FormatSql(sql, "SELECT * FROM %s WHERE BlackNum = :BlackNum;", kTable);
    const DaoParams params{{QStringLiteral("BlackNum"), TableRows::Stored(number)}};
    return TableRows::ReadFirst("CDBBlack::GetBlackListByNum", sql, params, black, &ReadRow);
}

bool CDBBlack::GetBlackLists(std::vector<BlackInf_s>& blacks)
{
    blacks.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBBlack::GetBlackLists", sql, {}, blacks, &ReadRow);
}

bool CDBBlack::AddBlackList(BlackInf_s& black)
{
    SqlBuffer sql;
    FormatSql(sql, "INSERT INTO %s(BlackNum, Remark) VALUES(:BlackNum, :Remark);", kTable);
    return Write("CDBBlack::AddBlackList", sql, Texts(black));
}

bool CDBBlack::ModiBlackList(BlackInf_s& black)
{
    SqlBuffer sql;
    // Needs the BlackID of an entry that was read, since AddBlackList does not put the new id into
    // its record.
    FormatSql(sql, "UPDATE %s SET BlackNum = :BlackNum, Remark = :Remark WHERE BlackID = %d;", kTable, black.BlackID);
    return Write("CDBBlack::ModiBlackList", sql, Texts(black));
}

bool CDBBlack::DelBlackList(int blackId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "BlackID", blackId);
    return Write("CDBBlack::DelBlackList", sql);
}

quint64 CDBBlack::ChangeCount()
{
    // Compare for inequality: a reader that kept 4 asks again when it sees 5 or 7.
    return g_changes;
}
