/*
 * Builds the SQL for the folder table and hands it to TableRows or straight to CClientDBManager,
 * which run it against the open database. Rows come back through ReadRow; rows go out through
 * InsertSql and UpdateSql, which the system folders and the user's folders share. Numbers are
 * formatted into the statement, while a name to look up travels as a bound parameter made by
 * CDBSearch::TextEquals. CreateTable has to run first, since the other methods expect the table to
 * exist. A caller making a folder takes its id from GetMaxFolderID plus 1 before calling
 * AddFolder.
 */
#include "CDBFolder.h"

#include "CClientDBManager.h"
#include "CDBSearch.h"
#include "CParlance.h"
#include "CppSQLite3Query.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCFolderInf";

// The system folders in id order: id, parent id, string id of the name.
struct SystemFolder
{
    int id;
    int parentId;
    unsigned int stringId;
};
// Parent 0 is no row's id and so marks the top level. Example: {4, 2, 1679} puts folder 4 under 2,
// which {2, 1, 1677} puts under 1, which has parent 0. A parent stands before its children here,
// so it is also written before them.
const SystemFolder kSystemFolders[] = {
    {1, 0, 1676},   {2, 1, 1677},   {3, 1, 1678},   {4, 2, 1679},   {5, 2, 1680},   {6, 0, 1681},
    {7, 0, 1682},   {8, 7, 1683},   {9, 7, 1684},   {10, 0, 1685},  {11, 10, 1686}, {12, 11, 1687},
    {13, 11, 1688}, {14, 11, 1689}, {15, 10, 1690}, {16, 10, 1691}, {17, 10, 1692}, {18, 0, 1693},
    {19, 18, 1694}, {20, 18, 1695}, {21, 0, 1696},  {22, 0, 1697},  {23, 0, 1698},
};

// Columns are fetched by name, so the order that SELECT * gives them does not matter. Any CanModi
// number other than 0 reads as true.
void ReadRow(const CppSQLite3Query& query, FolderInf_s& folder)
{
    folder.FolderID = query.GetIntField("FolderID");
    folder.ParentID = query.GetIntField("ParentID");
    folder.CanModi = query.GetIntField("CanModi") != 0;
    folder.FolderName = DecodeUtf8Escapes(query.GetStringField("FolderName"));
    folder.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
}

// The id is written explicitly although the column is AUTOINCREMENT, so the folder keeps the id
// its record carries. The SqlText temporaries live until the end of the full expression, which
// keeps their c_str() pointers valid during the FormatSql call.
void InsertSql(SqlBuffer& sql, const FolderInf_s& folder)
{
    FormatSql(sql, "INSERT INTO %s(%s, %s, %s, %s, %s) VALUES(%d, %d, %d, %s, %s);", kTable, "FolderID", "ParentID",
              "CanModi", "FolderName", "Remark", folder.FolderID, folder.ParentID, folder.CanModi ? 1 : 0,
              SqlText(folder.FolderName).c_str(), SqlText(folder.Remark).c_str());
}

// The arguments must follow the placeholders: the id comes last because it belongs to the WHERE
// clause. The id itself is never changed.
void UpdateSql(SqlBuffer& sql, const FolderInf_s& folder)
{
    FormatSql(sql, "UPDATE %s SET %s = %d, %s = %d, %s = %s, %s = %s WHERE %s = %d;", kTable, "ParentID",
              folder.ParentID, "CanModi", folder.CanModi ? 1 : 0, "FolderName", SqlText(folder.FolderName).c_str(),
              "Remark", SqlText(folder.Remark).c_str(), "FolderID", folder.FolderID);
}

} // namespace

// The table is looked for and created under tableName, but the system rows go through InsertSql
// and UpdateSql to kTable, so both must name the same table.
bool CDBFolder::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(), "FolderID", "ParentID", "CanModi", "FolderName", "Remark");
    return CClientDBManager::Guard("CDBFolder::CreateTable", false, [&] {
        // Asked once, before the table is made: the answer also decides for the whole loop below
        // between inserting and updating.
        const bool exists = CClientDBManager::IsTabExist(table.constData());
        if (!exists)
            CClientDBManager::Execute(sql);
        // Written at every connect, so the names follow the language current at log-on. A
        // system folder whose row the user's file lacks stays missing; its children keep
        // their own parent id. An engine error fails the whole step.
        for (const SystemFolder& system : kSystemFolders) {
            FolderInf_s folder;
            folder.FolderID = system.id;
            folder.ParentID = system.parentId;
            folder.CanModi = false;
            folder.FolderName = CParlance::GetResString(system.stringId);
            folder.Remark = folder.FolderName;
            SqlBuffer write;
            if (exists)
                UpdateSql(write, folder);
            else
                InsertSql(write, folder);
            // An update that matches no row is no failure here, because only the result of Execute
            // counts. ModiFolder, in contrast, also looks at the number of rows changed.
            if (!CClientDBManager::Execute(write))
                return false;
        }
        return true;
    });
}

bool CDBFolder::GetFolder(int folderId, FolderInf_s& folder)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "FolderID", folderId);
    return TableRows::ReadFirst("CDBFolder::GetFolder", sql, {}, folder, ReadRow);
}

bool CDBFolder::GetFolder(int parentId, const QString& name, FolderInf_s& folder)
{
    // TextEquals returns the condition and puts the name into params, so the same params must go
    // along with the statement that contains the condition.
    DaoParams params;
    const std::string named = CDBSearch::TextEquals("FolderName", "name", name, params);
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d AND %s;", kTable, "ParentID", parentId, named.c_str());
    return TableRows::ReadFirst("CDBFolder::GetFolder", sql, params, folder, ReadRow);
}

// The parent is not part of the condition, so a folder at any level can match, system folders
// included. Without an ORDER BY, which of several namesakes comes first is up to the engine.
bool CDBFolder::GetFolder(const QString& name, FolderInf_s& folder)
{
    DaoParams params;
    const std::string named = CDBSearch::TextEquals("FolderName", "name", name, params);
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s;", kTable, named.c_str());
    return TableRows::ReadFirst("CDBFolder::GetFolder", sql, params, folder, ReadRow);
}

bool CDBFolder::GetFolders(std::vector<FolderInf_s>& folders)
{
    folders.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBFolder::GetFolders", sql, {}, folders, ReadRow);
}

unsigned int CDBFolder::GetMaxFolderID()
{
    // Example: with just the system folders the highest id is 23, so the answer is 100 and the
    // next folder gets 101. With a highest id of 130 the answer is 130 and the next one gets 131.
    const int max = CClientDBManager::Guard("CDBFolder::GetMaxFolderID", -1,
                                            [] { return CClientDBManager::ExecScalar("SELECT max(FolderID) from TCFolderInf;"); });
    // No database (or an engine error) gives -1: answer the floor rather than a huge id.
    if (max < 100)
        return 100;
    // The value is at least 100 here, so the cast cannot turn a negative number into a large one.
    return unsigned(max);
}

unsigned int CDBFolder::AddFolder(FolderInf_s& folder)
{
    // 0 is the answer for failure, so an id below 1 is turned away before the database is touched.
    if (folder.FolderID <= 0)
        return 0;
    SqlBuffer sql;
    InsertSql(sql, folder);
    return TableRows::Change("CDBFolder::AddFolder", sql) ? unsigned(folder.FolderID) : 0u;
}

unsigned int CDBFolder::ModiFolder(FolderInf_s& folder)
{
    SqlBuffer sql;
    UpdateSql(sql, folder);
    return CClientDBManager::Guard("CDBFolder::ModiFolder", 0u, [&] {
        // The count of affected rows belongs to the last statement, so it is read directly after
        // Execute and inside the same Guard call.
        if (!CClientDBManager::Execute(sql) || CClientDBManager::m_DB.GetRecordsAffected() == 0)
            return 0u;
        return unsigned(folder.FolderID);
    });
}

// Only the row itself goes: folders that have it as ParentID stay as they are. CanModi is not
// consulted, and a system folder deleted here does not come back through CreateTable, which only
// updates once the table exists.
bool CDBFolder::DelFolder(int folderId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "FolderID", folderId);
    return TableRows::Change("CDBFolder::DelFolder", sql);
}

bool CDBFolder::DelFolder(const QString& name)
{
    DaoParams params;
    const std::string named = CDBSearch::TextEquals("FolderName", "name", name, params);
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s;", kTable, named.c_str());
    return TableRows::Change("CDBFolder::DelFolder", sql, params);
}
