/*
 * Stores the seal list in TCBadgeList, one statement per call. ReadRow and Texts are the two
 * halves of the conversion between a record and a row, so a stored text member has to appear in
 * both. BadgeID is the only integer and goes into the SQL text; everything else is bound. Two
 * reads share the name GetBadge: one looks up an id, the other fills a list by name pattern.
 */
#include "CDBBadge.h"

#include "CClientDBManager.h"
#include "CDBSearch.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCBadgeList";

void ReadRow(const CppSQLite3Query& query, BadgeList_s& badge)
{
    // Sets just the members that have a column; other members of the record keep what they held
    // before the read.
    badge.BadgeID = query.GetIntField("BadgeID");
    badge.BadgeName = DecodeUtf8Escapes(query.GetStringField("BadgeName"));
    badge.Path = DecodeUtf8Escapes(query.GetStringField("Path"));
    badge.Type = DecodeUtf8Escapes(query.GetStringField("Type"));
    badge.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
}

DaoParams Texts(const BadgeList_s& badge)
{
    return {{QStringLiteral("BadgeName"), TableRows::Stored(badge.BadgeName)},
            {QStringLiteral("Path"), TableRows::Stored(badge.Path)},
            {QStringLiteral("Type"), TableRows::Stored(badge.Type)},
            {QStringLiteral("Remark"), TableRows::Stored(badge.Remark)}};
}

} // namespace

bool CDBBadge::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // Databases that already have the table are not altered, so a column added here would be
    // absent from them while ReadRow and the inserts ask for it.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "BadgeID", "BadgeName", "Path", "Type", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBBadge::GetBadge(int badgeId, BadgeList_s& badge)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "BadgeID", badgeId);
    return TableRows::ReadFirst("CDBBadge::GetBadge", sql, {}, badge, &ReadRow);
}

bool CDBBadge::GetBadges(std::vector<BadgeList_s>& badges)
{
    badges.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBBadge::GetBadges", sql, {}, badges, &ReadRow);
}

bool CDBBadge::GetBadge(std::vector<BadgeList_s>& badges, const QString& pattern)
{
    badges.clear();
    SqlBuffer sql;
    DaoParams params;
    // Like returns the condition as SQL text and leaves the pattern in params, so it has to run
    // before the statement is formatted, and the same params must go to AppendAll. The pattern
    // "A?" finds a seal named "A1" but not "A12".
    const std::string like = CDBSearch::Like("BadgeName", "pattern", pattern, params);
    FormatSql(sql, "SELECT * FROM %s WHERE %s;", kTable, like.c_str());
    return TableRows::AppendAll("CDBBadge::GetBadge", sql, params, badges, &ReadRow);
}

bool CDBBadge::AddBadge(BadgeList_s& badge)
{
    SqlBuffer sql;
    FormatSql(sql,
              "INSERT INTO %s(BadgeID, BadgeName, Path, Type, Remark) VALUES(%d, :BadgeName, :Path, :Type, :Remark);",
              kTable, badge.BadgeID);
    return TableRows::Change("CDBBadge::AddBadge", sql, Texts(badge));
}

bool CDBBadge::ModiBadge(BadgeList_s& badge)
{
    SqlBuffer sql;
    // BadgeID stands only in the WHERE clause, so this cannot renumber a seal; that takes DelBadge
    // and AddBadge.
    FormatSql(sql,
              "UPDATE %s SET BadgeName = :BadgeName, Path = :Path, Type = :Type, Remark = :Remark WHERE BadgeID = %d;",
              kTable, badge.BadgeID);
    return TableRows::Change("CDBBadge::ModiBadge", sql, Texts(badge));
}

bool CDBBadge::DelBadge(int badgeId)
{
    SqlBuffer sql;
    // Removes the row alone; the seal file that Path names is not touched here.
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "BadgeID", badgeId);
    return TableRows::Change("CDBBadge::DelBadge", sql);
}
