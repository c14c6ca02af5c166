/*
 * Gives the footer table its typed interface, while the row work is done by the shared
 * TemplateListTable. FooterColumns tells that template which table, columns and record members to
 * use, and each method passes its own name along with its arguments. Only the creation of the
 * table is spelled out here, so a renamed column has to be changed both in the create statement
 * and in FooterColumns.
 */
#include "CDBFooter.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TemplateListTable.h"

namespace {

// The accessors return references, so the template can use the same function to read a member of
// the record and to fill it. Everything is static: the type itself is the template argument and no
// object of it is needed.
struct FooterColumns
{
    using Record = FooterListInf_s;
    static constexpr const char* kTable = "TCFooterList";
    static constexpr const char* kKey = "FooterID";
    static constexpr const char* kName = "FooterName";
    static constexpr const char* kSubject = "FooterSubject";
    static constexpr const char* kPath = "FooterPath";
    static int& Key(Record& r) { return r.FooterID; }
    static QString& Name(Record& r) { return r.FooterName; }
    static QString& Subject(Record& r) { return r.FooterSubject; }
    static QString& Path(Record& r) { return r.FooterPath; }
};
using Table = TemplateListTable<FooterColumns>;

} // namespace

bool CDBFooter::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // The first placeholder takes the table name and the other six the columns, in the order of
    // the argument list. FooterID is an INTEGER PRIMARY KEY, so SQLite keeps a key that an insert
    // supplies and refuses one already in use.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "FooterID", "FooterName", "FooterSubject", "FooterPath", "Type", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBFooter::GetFooter(int footerId, FooterListInf_s& footer)
{
    return Table::Get("CDBFooter::GetFooter", footerId, footer);
}

bool CDBFooter::GetFooters(std::vector<FooterListInf_s>& footers, QUERY_TYPE type)
{
    return Table::GetAll("CDBFooter::GetFooters", footers, type);
}

bool CDBFooter::GetFooters(std::vector<FooterListInf_s>& footers, const QString& column, const QString& pattern,
                           QUERY_TYPE type)
{
    return Table::Search("CDBFooter::GetFooters", footers, column, pattern, type);
}

bool CDBFooter::GetFooter(std::vector<FooterListInf_s>& footers, const QString& pattern)
{
    return Table::SearchName("CDBFooter::GetFooter", footers, pattern);
}

bool CDBFooter::AddFooter(FooterListInf_s& footer)
{
    return Table::Add("CDBFooter::AddFooter", footer);
}

bool CDBFooter::ModiFooter(FooterListInf_s& footer)
{
    return Table::Modify("CDBFooter::ModiFooter", footer);
}

bool CDBFooter::DelFooter(int footerId)
{
    return Table::Delete("CDBFooter::DelFooter", footerId);
}

bool CDBFooter::DelAllPubFooter()
{
    return Table::DeleteAllPublic("CDBFooter::DelAllPubFooter");
}
