#include "CDBProp.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CDBSearch.h"
#include "SqlBuffer.h"

bool CDBProp::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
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

bool ReadList(const char* where, const char* sql, std::vector<Property_s>& props)
{
    props.clear();
    return CClientDBManager::Guard(where, false, [&] {
        CDBColumns<P>::Reader reader(Columns(), Columns().Count());
        CppSQLite3Query query;
        query.Open(sql);
        while (!query.IsEOF()) {
            Property_s prop;
            reader.Read(query, prop);
            props.push_back(prop);
            query.MoveNext();
        }
        return true;
    });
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
    return CClientDBManager::Guard("CDBProp::GetPropByInc", false, [&] {
        CppSQLite3Query query;
        query.Open(sql);
        if (query.IsEOF())
            return false;
        CDBColumns<P>::Reader reader(Columns(), Columns().Count());
        reader.Read(query, prop);
        return true;
    });
}

bool CDBProp::GetPropAll(std::vector<Property_s>& props)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s order by %s;", kTable, "IncID");
    return ReadList("CDBProp::GetPropAll", sql, props);
}

bool CDBProp::GetPropSyllabi(std::vector<Property_s>& props)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = 0 order by %s;", kTable, "Belong", "Sort");
    return ReadList("CDBProp::GetPropSyllabi", sql, props);
}

bool CDBProp::GetPropList(int category, std::vector<Property_s>& props)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d order by %s;", kTable, "Belong", category, "Sort");
    return ReadList("CDBProp::GetPropList", sql, props);
}

QString CDBProp::GetPropNameByIncList(const QString& keys)
{
    const QString list = keys.trimmed();
    if (list.isEmpty())
        return QString();
    const std::string sql = std::string("SELECT SName FROM ") + kTable + " WHERE " + CDBSearch::KeyListHas(":list", "IncID")
        + ";";
    return CClientDBManager::Guard("CDBProp::GetPropNameByIncList", QString(), [&] {
        QStringList names;
        CppSQLite3Query query;
        query.Open(sql.c_str(), {{":list", EncodeUtf8Escapes(list)}});
        while (!query.IsEOF()) {
            names << DecodeUtf8Escapes(query.GetStringField("SName"));
            query.MoveNext();
        }
        return names.join(QLatin1Char('|'));
    });
}

bool CDBProp::AddProp(Property_s& prop)
{
    const CDBColumns<P>& columns = Columns();
    const std::string sql = columns.InsertSql(kTable, 0, columns.Count());
    DaoParams params;
    columns.Bind(prop, 0, columns.Count(), params);
    return CClientDBManager::Guard("CDBProp::AddProp", false,
                                   [&] { return CClientDBManager::Execute(sql.c_str(), params); });
}

bool CDBProp::ModiProp(Property_s& prop)
{
    const CDBColumns<P>& columns = Columns();
    const std::string sql = columns.UpdateSql(kTable, 1, columns.Count(), "IncID");
    DaoParams params;
    columns.Bind(prop, 0, columns.Count(), params);
    return CClientDBManager::Guard("CDBProp::ModiProp", false,
                                   [&] { return CClientDBManager::Execute(sql.c_str(), params); });
}

bool CDBProp::DelProp(int incId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "IncID", incId);
    return CClientDBManager::Guard("CDBProp::DelProp", false, [&] { return CClientDBManager::Execute(sql); });
}

bool CDBProp::DelAllProp()
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s;", kTable);
    return CClientDBManager::Guard("CDBProp::DelAllProp", false, [&] { return CClientDBManager::Execute(sql); });
}
