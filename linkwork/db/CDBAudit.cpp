/*
 * Keeps the approval entries of faxes in TCAudit. Each method builds one statement and hands it to
 * TableRows, which runs it and, for reads, passes the rows to ReadRow. Integers and flags are
 * formatted into the SQL text, while Values supplies the scale factor and the texts as bound
 * parameters for both the insert and the update. The engine gives out RecID, so an entry has to be
 * read back before it can be changed or deleted by that key.
 */
#include "CDBAudit.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCAudit";

void ReadRow(const CppSQLite3Query& query, Audit_s& audit)
{
    // Columns are fetched by name, so the column order that SELECT * returns does not matter. A
    // column renamed in CreateTable has to be renamed here and in the insert and update as well.
    audit.RecID = query.GetIntField("RecID");
    audit.FaxID = query.GetIntField("FaxID");
    audit.UserID = query.GetIntField("UserID");
    audit.BadgeID = query.GetIntField("BadgeID");
    audit.Agree = query.GetIntField("Agree") != 0;
    audit.Angle = query.GetIntField("Angle");
    audit.StartX = query.GetIntField("StartX");
    audit.StartY = query.GetIntField("StartY");
    // The engine returns a double. AddAudit widened the float without loss, so narrowing it here
    // gives back the same float, also for a factor such as 0.1 that has no exact binary form.
    audit.Factor = float(query.GetFloatField("Factor"));
    audit.Page = query.GetIntField("Page");
    audit.StepNum = query.GetIntField("StepNum");
    audit.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    audit.Data = DecodeUtf8Escapes(query.GetStringField("Data"));
    audit.DateBadge = query.GetIntField("DateBadge") != 0;
    audit.BadeFile = DecodeUtf8Escapes(query.GetStringField("BadeFile"));
}

// The scale factor is bound like the texts, so that no locale decides how it is written.
DaoParams Values(const Audit_s& audit)
{
    // Formatted as text under a locale with a decimal comma, 1.5 would become "1,5" and count as
    // two values in the INSERT.
    return {{QStringLiteral("Factor"), double(audit.Factor)},
            {QStringLiteral("Remark"), TableRows::Stored(audit.Remark)},
            {QStringLiteral("Data"), TableRows::Stored(audit.Data)},
            {QStringLiteral("BadeFile"), TableRows::Stored(audit.BadeFile)}};
}

} // namespace

bool CDBAudit::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // Names and types pair up by position only: Factor has to meet the one "float", and Remark,
    // Data and BadeFile the three "text" places. A new column needs its "%s type" in the format
    // and its name at the same place in the list.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s float,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "FaxID", "UserID", "BadgeID", "Agree", "Angle", "StartX", "StartY", "Factor", "Page",
        "StepNum", "Remark", "Data", "DateBadge", "BadeFile");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBAudit::GetAuditByRecID(int recId, Audit_s& audit)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "RecID", recId);
    return TableRows::ReadFirst("CDBAudit::GetAuditByRecID", sql, {}, audit, &ReadRow);
}

bool CDBAudit::GetAudit(int faxId, int userId, int badgeId, const QString& data, Audit_s& audit)
{
    SqlBuffer sql;
    // Nothing in the table makes these four columns unique, and the query has no ORDER BY. When
    // several rows match, the engine's order decides which one is returned.
    FormatSql(sql, "SELECT * FROM %s WHERE FaxID = %d AND UserID = %d AND BadgeID = %d AND Data = :Data;", kTable,
              faxId, userId, badgeId);
    const DaoParams params{{QStringLiteral("Data"), TableRows::Stored(data)}};
    return TableRows::ReadFirst("CDBAudit::GetAudit", sql, params, audit, &ReadRow);
}

bool CDBAudit::GetAudit(int faxId, std::vector<Audit_s>& audits)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "FaxID", faxId);
    // The list may already hold entries of other faxes, so success is judged by growth. With 3
    // entries before and 2 rows found, 5 > 3 gives true; with no row, 3 > 3 gives false although
    // the query itself succeeded.
    const size_t before = audits.size();
    return TableRows::AppendAll("CDBAudit::GetAudit", sql, {}, audits, &ReadRow) && audits.size() > before;
}

bool CDBAudit::GetAudits(std::vector<Audit_s>& audits)
{
    audits.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBAudit::GetAudits", sql, {}, audits, &ReadRow);
}

bool CDBAudit::AddAudit(Audit_s& audit)
{
    SqlBuffer sql;
    // Factor is a bound value in the middle of the integers, so the arguments go from StartY
    // straight to Page. The new RecID is not written back to audit, which keeps the value it came
    // with.
    FormatSql(sql,
              "INSERT INTO %s(FaxID, UserID, BadgeID, Agree, Angle, StartX, StartY, Factor, Page, StepNum, Remark, "
              "Data, DateBadge, BadeFile) "
              "VALUES(%d, %d, %d, %d, %d, %d, %d, :Factor, %d, %d, :Remark, :Data, %d, :BadeFile);",
              kTable, audit.FaxID, audit.UserID, audit.BadgeID, audit.Agree ? 1 : 0, audit.Angle, audit.StartX,
              audit.StartY, audit.Page, audit.StepNum, audit.DateBadge ? 1 : 0);
    return TableRows::Change("CDBAudit::AddAudit", sql, Values(audit));
}

bool CDBAudit::ModiAudit(Audit_s& audit)
{
    SqlBuffer sql;
    // RecID is the last argument because it belongs to the WHERE clause. It must come from an
    // entry that was read, not from one just passed to AddAudit.
    FormatSql(sql,
              "UPDATE %s SET FaxID = %d, UserID = %d, BadgeID = %d, Agree = %d, Angle = %d, StartX = %d, "
              "StartY = %d, Factor = :Factor, Page = %d, StepNum = %d, Remark = :Remark, Data = :Data, DateBadge = %d, "
              "BadeFile = :BadeFile WHERE RecID = %d;",
              kTable, audit.FaxID, audit.UserID, audit.BadgeID, audit.Agree ? 1 : 0, audit.Angle, audit.StartX,
              audit.StartY, audit.Page, audit.StepNum, audit.DateBadge ? 1 : 0, audit.RecID);
    return TableRows::Change("CDBAudit::ModiAudit", sql, Values(audit));
}

bool CDBAudit::DelAudit(int recId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "RecID", recId);
    return TableRows::Change("CDBAudit::DelAudit", sql);
}
