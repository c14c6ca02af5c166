/*
 * Stores and fetches the rows of TCProperty. One column list, built by Columns(), supplies the row
 * reader, the INSERT, the UPDATE and the bound values, so these cannot drift apart. CreateTable
 * spells the same names out by hand and has to be kept in step with that list.
 */
#include "CDBProp.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "SqlBuffer.h"
#include "TableRows.h"

bool CDBProp::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // The types belong to the names by position, so a new column needs its type and its name at
    // the same place in both lists.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s integer primary key,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "IncID", "InID", "Belong", "ID", "SName", "SValue", "Sort", "Remark", "Enable", "Use1", "Use2",
        "Use3");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

namespace {

using P = Property_s;

const char kTable[] = "TCProperty";

// Built once, on the first call, and shared afterwards. IncID must stay first: ModiProp leaves the
// key out of its SET list by starting at index 1.
const CDBColumns<P>& Columns()
{
    static const CDBColumns<P> columns({
        {"IncID", &P::IncID},
        {"InID", &P::InID},
        {"Belong", &P::Belong},
        {"ID", &P::ID},
        {"SName", &P::SName},
        {"SValue", &P::SValue},
        {"Sort", &P::Sort},
        {"Remark", &P::Remark},
        {"Enable", &P::Enable},
        {"Use1", &P::Use1},
        {"Use2", &P::Use2},
        {"Use3", &P::Use3},
    });
    return columns;
}

} // namespace

bool CDBProp::CreateTable()
{
    return CreateTable(QString::fromLatin1(kTable));
}

bool CDBProp::GetPropByInc(int incId, Property_s& prop)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "IncID", incId);
    return TableRows::ReadFirst("CDBProp::GetPropByInc", sql, {}, prop, Columns().RowReader());
}

bool CDBProp::GetPropAll(std::vector<Property_s>& props)
{
    props.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s order by %s;", kTable, "IncID");
    return TableRows::AppendAll("CDBProp::GetPropAll", sql, {}, props, Columns().RowReader());
}

bool CDBProp::GetPropSyllabi(std::vector<Property_s>& props)
{
    props.clear();
    SqlBuffer sql;
    // Belong 0 marks a category, so this gives the same rows as GetPropList(0, props).
    FormatSql(sql, "SELECT * FROM %s WHERE %s = 0 order by %s;", kTable, "Belong", "Sort");
    return TableRows::AppendAll("CDBProp::GetPropSyllabi", sql, {}, props, Columns().RowReader());
}

bool CDBProp::GetPropList(int category, std::vector<Property_s>& props)
{
    props.clear();
    SqlBuffer sql;
    // Belong holds the IncID of the category an entry is under. For category 7 the text ends in
    // "WHERE Belong = 7 order by Sort;".
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d order by %s;", kTable, "Belong", category, "Sort");
    return TableRows::AppendAll("CDBProp::GetPropList", sql, {}, props, Columns().RowReader());
}

QString CDBProp::GetPropNameByIncList(const QString& keys, bool* ok)
{
    return TableRows::JoinedTexts("CDBProp::GetPropNameByIncList", kTable, "SName", "IncID", keys, ok);
}

bool CDBProp::AddProp(Property_s& prop)
{
    const CDBColumns<P>& columns = Columns();
    // The range 0 to Count() takes in IncID, so the caller chooses the key. The SQL and the Bind
    // call must use the same range, or placeholders and values would not match.
    const std::string sql = columns.InsertSql(kTable, 0, columns.Count());
    DaoParams params;
    columns.Bind(prop, 0, columns.Count(), params);
    return TableRows::Change("CDBProp::AddProp", sql.c_str(), params);
}

bool CDBProp::ModiProp(Property_s& prop)
{
    const CDBColumns<P>& columns = Columns();
    // The SET list starts at 1 to leave the key alone, but Bind starts at 0 because the WHERE
    // clause still needs the value of IncID.
    const std::string sql = columns.UpdateSql(kTable, 1, columns.Count(), "IncID");
    DaoParams params;
    columns.Bind(prop, 0, columns.Count(), params);
    return TableRows::Change("CDBProp::ModiProp", sql.c_str(), params);
}

bool CDBProp::DelProp(int incId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "IncID", incId);
    return TableRows::Change("CDBProp::DelProp", sql);
}

bool CDBProp::DelAllProp()
{
    SqlBuffer sql;
    // Removes the rows only; the table stays and can be filled again without CreateTable.
    FormatSql(sql, "DELETE FROM %s;", kTable);
    return TableRows::Change("CDBProp::DelAllProp", sql);
}
