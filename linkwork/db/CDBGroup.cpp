/*
 * Keeps groups and their memberships in one table and tells them apart by Belong: 0 for a group
 * row, otherwise the key of the group. The column lists map column names to record members; they
 * read rows, check a caller's column name, and build and bind the insert and update statements.
 * Most methods format one statement and pass it to TableRows. GetUserList for contacts and
 * AddGroup take several steps, which they run inside one Guard call.
 */
#include "CDBGroup.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CDBSearch.h"
#include "SqlBuffer.h"
#include "TableRows.h"

bool CDBGroup::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s longtext,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text);",
        table.constData(),
        "IncID", "InID", "Belong", "IType", "ID", "SName", "SValue", "Sort", "Remark", "Enable", "Use1",
        "Use2", "Use3");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

namespace {

using G = Group_s;
using C = ContactInfo_s;

const char kTable[] = "TCGroup";

// The order matters: IncID must stay at index 0, because AddGroup and ModiGroup start at 1 to
// leave the key out of the columns they write. The list is a function-local static, built at the
// first call and shared afterwards.
const CDBColumns<G>& Columns()
{
    static const CDBColumns<G> columns({
        {"IncID", &G::IncID},
        {"InID", &G::InID},
        {"Belong", &G::Belong},
        {"IType", &G::IType},
        {"ID", &G::ID},
        {"SName", &G::SName},
        {"SValue", &G::SValue},
        {"Sort", &G::Sort},
        {"Remark", &G::Remark},
        {"Enable", &G::Enable},
        {"Use1", &G::Use1},
        {"Use2", &G::Use2},
        {"Use3", &G::Use3},
    });
    return columns;
}

// A contact member: the contact's own columns, without PublicContactID and Groups.
const CDBColumns<C>& ContactMemberColumns()
{
    static const CDBColumns<C> columns({
        {"ContactID", &C::ContactID},
        {"Private", &C::Private},
        {"SName", &C::SName},
        {"Department", &C::Department},
        {"SPosition", &C::SPosition},
        {"Company", &C::Company},
        {"Address", &C::Address},
        {"FaxTel", &C::FaxTel},
        {"FaxExt", &C::FaxExt},
        {"OfficeTel", &C::OfficeTel},
        {"OfficeExt", &C::OfficeExt},
        {"MobileTel", &C::MobileTel},
        {"Email", &C::Email},
        {"MSN", &C::MSN},
        {"QQ", &C::QQ},
        {"Website", &C::Website},
        {"Province", &C::Province},
        {"City", &C::City},
        {"SSection", &C::SSection},
        {"Remark", &C::Remark},
    });
    return columns;
}

// A local user member: the user's columns that a contact record has.
const CDBColumns<C>& UserMemberColumns()
{
    // The left side is the column of the user table, the right side the contact member that takes
    // it: SUserID lands in ContactID and SUserName in SName. Private has no column here and is set
    // by GetUserList.
    static const CDBColumns<C> columns({
        {"SUserID", &C::ContactID},
        {"SUserName", &C::SName},
        {"SPosition", &C::SPosition},
        {"FaxTel", &C::FaxTel},
        {"FaxExt", &C::FaxExt},
        {"OfficeTel", &C::OfficeTel},
        {"OfficeExt", &C::OfficeExt},
        {"MobileTel", &C::MobileTel},
        {"Email", &C::Email},
        {"MSN", &C::MSN},
        {"QQ", &C::QQ},
        {"Province", &C::Province},
        {"City", &C::City},
        {"SSection", &C::SSection},
        {"Remark", &C::Remark},
    });
    return columns;
}

} // namespace

bool CDBGroup::CreateTable()
{
    return CreateTable(QString::fromLatin1(kTable));
}

bool CDBGroup::GetGroupByInc(int incId, Group_s& group)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "IncID", incId);
    return TableRows::ReadFirst("CDBGroup::GetGroupByInc", sql, {}, group, Columns().RowReader());
}

bool CDBGroup::GetGroupAll(std::vector<Group_s>& groups)
{
    groups.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s order by %s;", kTable, "IncID");
    return TableRows::AppendAll("CDBGroup::GetGroupAll", sql, {}, groups, Columns().RowReader());
}

bool CDBGroup::GetGroupList(std::vector<Group_s>& groups)
{
    groups.clear();
    SqlBuffer sql;
    // Belong 0 picks the group rows alone; without this condition the memberships would be listed
    // as groups.
    FormatSql(sql, "SELECT * FROM %s WHERE %s = 0 order by %s;", kTable, "Belong", "Sort");
    return TableRows::AppendAll("CDBGroup::GetGroupList", sql, {}, groups, Columns().RowReader());
}

bool CDBGroup::GetUserList(int groupId, std::vector<Group_s>& members)
{
    members.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d order by %s;", kTable, "Belong", groupId, "Sort");
    return TableRows::AppendAll("CDBGroup::GetUserList", sql, {}, members, Columns().RowReader());
}

bool CDBGroup::GetGroupByCond(std::vector<Group_s>& groups, const QString& columnName, const QString& pattern)
{
    groups.clear();
    // A column name cannot be a bound parameter and has to go into the SQL text, so it must first
    // be found among the table's own columns. Null means that there is no such column.
    const char* column = Columns().Find(columnName);
    if (!column) {
        qWarning("CDBGroup::GetGroupByCond: refused a search on a column the table does not have");
        return false;
    }
    DaoParams params;
    // Only the pattern is bound, through params. Belong = 0 keeps memberships out of the result
    // even when their column matches.
    const std::string sql = std::string("SELECT * FROM ") + kTable + " WHERE Belong = 0 AND "
        + CDBSearch::Like(column, "pattern", pattern, params) + " order by Sort;";
    return TableRows::AppendAll("CDBGroup::GetGroupByCond", sql.c_str(), params, groups, Columns().RowReader());
}

bool CDBGroup::GetUserList(int groupId, std::vector<ContactInfo_s>& members)
{
    members.clear();
    SqlBuffer contacts, users;
    // IType chooses the table that InID points into. Example for group 5: a membership with InID
    // 12 and IType 1 brings contact 12, while InID 12 with IType 2 brings local user 12 through
    // the second statement. Being an inner join, it yields nothing for a membership whose contact
    // is gone. Belong has no prefix, which SQLite accepts only while the joined table has no
    // column of that name.
    FormatSql(contacts, "SELECT a.%s, b.* FROM %s a, %s b WHERE %s = %d and a.%s = b.%s and a.%s in (0, 1);", "IncID",
              kTable, "TCContact", "Belong", groupId, "InID", "ContactID", "IType");
    FormatSql(users, "SELECT a.%s, b.* FROM %s a, %s b WHERE %s = %d and a.%s = b.%s and a.%s in (2);", "IncID", kTable,
              "TCLocalUser", "Belong", groupId, "InID", "SUserID", "IType");
    // Both reads run in one Guard call and append to the same vector, contacts first.
    return CClientDBManager::Guard("CDBGroup::GetUserList", false, [&] {
        TableRows::AppendRows(contacts, {}, members, ContactMemberColumns().RowReader());
        auto userReader = UserMemberColumns().RowReader();
        TableRows::AppendRows(users, {}, members, [&](const CppSQLite3Query& query, ContactInfo_s& member) {
            userReader(query, member);
            // Set after the reader has run, as the user's columns do not supply it. The 2 lets a
            // caller tell a user from a contact with the same number in ContactID.
            member.Private = 2;
        });
        // A group without members also ends here, so true with an empty vector is a valid answer.
        return true;
    });
}

QString CDBGroup::GetGroupNameByIncList(const QString& keys, bool* ok)
{
    return TableRows::JoinedTexts("CDBGroup::GetGroupNameByIncList", kTable, "SName", "IncID", keys, ok);
}

int CDBGroup::AddGroup(Group_s& group)
{
    const CDBColumns<G>& columns = Columns();
    SqlBuffer existing;
    // These three values together identify a membership. InID alone would not do, since a contact
    // and a local user can have the same number.
    FormatSql(existing, "SELECT * FROM %s WHERE %s = %d and %s = %d and %s = %d;", kTable, "Belong", group.Belong,
              "InID", group.InID, "IType", group.IType);
    // Starts at 1 to leave out IncID, so SQLite assigns the key. Bind below must cover the same
    // range, or the placeholders and the values would not match.
    const std::string insert = columns.InsertSql(kTable, 1, columns.Count());
    DaoParams params;
    columns.Bind(group, 1, columns.Count(), params);
    // The look-up, the insert and the read-back of the new key hold the lock together.
    return CClientDBManager::Guard("CDBGroup::AddGroup", -1, [&] {
        // Example: adding InID 12 with IType 1 to group 5 a second time returns the IncID of the
        // first row, and that row's other columns, such as Sort, are not updated. A group row
        // skips the look-up.
        if (group.Belong != 0) {
            CppSQLite3Query query;
            query.Open(existing);
            if (!query.IsEOF())
                return query.GetIntField("IncID");
        }
        // SQLite gives an AUTOINCREMENT column a key above all earlier ones, so max(IncID) right
        // after the insert is the new row's key. This holds only while no other insert comes
        // between, hence the common lock.
        return TableRows::Insert("CDBGroup::AddGroup", insert.c_str(), params, "SELECT max(IncID) from TCGroup;");
    });
}

bool CDBGroup::ModiGroup(Group_s& group)
{
    const CDBColumns<G>& columns = Columns();
    const std::string sql = columns.UpdateSql(kTable, 1, columns.Count(), "IncID");
    DaoParams params;
    // Binding starts at 0, unlike the column range of the update: IncID is not set, but the WHERE
    // clause needs its value.
    columns.Bind(group, 0, columns.Count(), params);
    return TableRows::Change("CDBGroup::ModiGroup", sql.c_str(), params);
}

bool CDBGroup::DelGroup(int incId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "IncID", incId);
    return TableRows::Change("CDBGroup::DelGroup", sql);
}

// groupId must be the key of a group. Belong 0 marks the group rows themselves, so passing 0 would
// delete those instead of memberships.
bool CDBGroup::DelGroupMember(int groupId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "Belong", groupId);
    return TableRows::Change("CDBGroup::DelGroupMember", sql);
}

// IType is part of the condition so that removing contact 12 from a group leaves local user 12 in
// it.
bool CDBGroup::DelGroupMember(int groupId, int inId, int iType)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d and %s = %d and %s = %d;", kTable, "Belong", groupId, "InID", inId,
              "IType", iType);
    return TableRows::Change("CDBGroup::DelGroupMember", sql);
}

bool CDBGroup::DelAllGroup()
{
    SqlBuffer sql;
    // Groups and memberships share the table, so both are gone afterwards; contacts and local
    // users are not touched.
    FormatSql(sql, "DELETE FROM %s;", kTable);
    return TableRows::Change("CDBGroup::DelAllGroup", sql);
}
