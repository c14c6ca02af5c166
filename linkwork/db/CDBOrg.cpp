/*
 * Stores and fetches the rows of TCOrganization. Integer ids are formatted into the SQL, while the
 * tree, name and remark are bound in stored form by Texts and decoded again by ReadRow. No
 * constraint keeps OrgID unique, so the statements that select by it may touch several rows.
 */
#include "CDBOrg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCOrganization";

void ReadRow(const CppSQLite3Query& query, OrgInf_s& org)
{
    org.OrgID = query.GetIntField("OrgID");
    org.OrgTree = DecodeUtf8Escapes(query.GetStringField("OrgTree"));
    org.OrgName = DecodeUtf8Escapes(query.GetStringField("OrgName"));
    org.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
}

DaoParams Texts(const OrgInf_s& org)
{
    // These names must stay equal to the placeholders in AddOrg and ModiOrg, which share this
    // list.
    return {{QStringLiteral("OrgTree"), TableRows::Stored(org.OrgTree)},
            {QStringLiteral("OrgName"), TableRows::Stored(org.OrgName)},
            {QStringLiteral("Remark"), TableRows::Stored(org.Remark)}};
}

} // namespace

bool CDBOrg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // OrgID is a plain int, so adding an id that is already stored makes a second row instead of
    // failing.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s int,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "OrgID", "OrgTree", "OrgName", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBOrg::GetOrg(int orgId, OrgInf_s& org)
{
    SqlBuffer sql;
    // Without an ORDER BY, the engine decides which of several rows with this id comes first.
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "OrgID", orgId);
    return TableRows::ReadFirst("CDBOrg::GetOrg", sql, {}, org, &ReadRow);
}

bool CDBOrg::GetOrgs(std::vector<OrgInf_s>& orgs)
{
    orgs.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBOrg::GetOrgs", sql, {}, orgs, &ReadRow);
}

bool CDBOrg::AddOrg(OrgInf_s& org)
{
    SqlBuffer sql;
    FormatSql(sql, "INSERT INTO %s(OrgID, OrgTree, OrgName, Remark) VALUES(%d, :OrgTree, :OrgName, :Remark);", kTable,
              org.OrgID);
    return TableRows::Change("CDBOrg::AddOrg", sql, Texts(org));
}

bool CDBOrg::ModiOrg(OrgInf_s& org)
{
    SqlBuffer sql;
    FormatSql(sql, "UPDATE %s SET OrgTree = :OrgTree, OrgName = :OrgName, Remark = :Remark WHERE OrgID = %d;", kTable,
              org.OrgID);
    return TableRows::Change("CDBOrg::ModiOrg", sql, Texts(org));
}

bool CDBOrg::DelOrg(int orgId)
{
    SqlBuffer sql;
    // Deletes every row with the id: if unit 5 was stored twice, both rows go.
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "OrgID", orgId);
    return TableRows::Change("CDBOrg::DelOrg", sql);
}
