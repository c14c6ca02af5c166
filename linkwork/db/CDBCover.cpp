/*
 * Describes the cover table to TemplateListTable through CoverColumns and forwards each read and
 * write to it, so the SQL for rows is made in that template. Each call passes its own method name
 * along. Only CreateTable works apart from the template, with its own column list.
 */
#include "CDBCover.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TemplateListTable.h"

namespace {

// The accessors return references, so the template can use the same one to fill a record and to
// read it. The names must agree with those CreateTable writes.
struct CoverColumns
{
    using Record = CoverListInf_s;
    static constexpr const char* kTable = "TCCoverList";
    static constexpr const char* kKey = "CoverID";
    static constexpr const char* kName = "CoverName";
    static constexpr const char* kSubject = "CoverSubject";
    static constexpr const char* kPath = "CoverPath";
    static int& Key(Record& r) { return r.CoverID; }
    static QString& Name(Record& r) { return r.CoverName; }
    static QString& Subject(Record& r) { return r.CoverSubject; }
    static QString& Path(Record& r) { return r.CoverPath; }
};
using Table = TemplateListTable<CoverColumns>;

} // namespace

// The table name comes from the caller, while every other method uses kTable, so the two must be
// the same for the rows to be found. Type and Remark have no entry in CoverColumns.
bool CDBCover::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "CoverID", "CoverName", "CoverSubject", "CoverPath", "Type", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBCover::GetCover(int coverId, CoverListInf_s& cover)
{
    return Table::Get("CDBCover::GetCover", coverId, cover);
}

bool CDBCover::GetCovers(std::vector<CoverListInf_s>& covers, QUERY_TYPE type)
{
    return Table::GetAll("CDBCover::GetCovers", covers, type);
}

bool CDBCover::GetCovers(std::vector<CoverListInf_s>& covers, const QString& column, const QString& pattern,
                         QUERY_TYPE type)
{
    return Table::Search("CDBCover::GetCovers", covers, column, pattern, type);
}

// No query type is passed, so the name pattern is the only filter handed on.
bool CDBCover::GetCover(std::vector<CoverListInf_s>& covers, const QString& pattern)
{
    return Table::SearchName("CDBCover::GetCover", covers, pattern);
}

bool CDBCover::AddCover(CoverListInf_s& cover)
{
    return Table::Add("CDBCover::AddCover", cover);
}

bool CDBCover::ModiCover(CoverListInf_s& cover)
{
    return Table::Modify("CDBCover::ModiCover", cover);
}

bool CDBCover::DelCover(int coverId)
{
    return Table::Delete("CDBCover::DelCover", coverId);
}

bool CDBCover::DelAllPubCover()
{
    return Table::DeleteAllPublic("CDBCover::DelAllPubCover");
}
