/*
 * Stores and fetches the local users in TCLocalUser and builds the searches over them. A search
 * first turns the caller's column name into one of the table's own through Column, then takes its
 * WHERE text from CDBSearch, which adds the values to a DaoParams list, and lets TableRows run the
 * result. Some searches also join in a CDBCondition, which limits the users that may be seen.
 * Columns() is the shared column list behind the row readers, the INSERT and the UPDATE.
 */
#include "CDBUser.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CDBSearch.h"
#include "SqlBuffer.h"
#include "TableRows.h"

bool CDBUser::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // The 29 placeholders take their types by position, so a column must be inserted at the same
    // place in the format and in the names. SQLite does not enforce the length in char(30), so a
    // longer BadgeList is kept whole.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s char(30),\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "SUserID", "LoginID", "SPassWord", "SUserName", "OrgID", "SPosition", "FaxTel", "FaxExt",
        "OfficeTel", "OfficeExt", "MobileTel", "Permission", "Email", "FaxToEMail", "MSN", "QQ", "BadgeList",
        "CC", "SendCC", "PersonalChannel", "CheckExp", "BadgeExp", "Province", "City", "SSection",
        "DefaultNum", "Enable", "Remark", "Groups");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

namespace {

using U = UserInfo_s;

// Groups stands last: only the pickers' search (GetLocalUsersEx1) reads it, the other reads stop
// before it.

const char kTable[] = "TCLocalUser";

// The order carries meaning: SUserID must stay at index 0, because ModiLocalUser skips it by
// starting at 1, and a column placed after Groups would be missed by the reads that use
// RowReaderBefore("Groups").
const CDBColumns<U>& Columns()
{
    static const CDBColumns<U> columns({
        {"SUserID", &U::SUserID},
        {"LoginID", &U::LoginID},
        {"SPassWord", &U::SPassWord},
        {"SUserName", &U::SUserName},
        {"OrgID", &U::OrgID}, // a number kept in a text column, read back as a number
        {"SPosition", &U::SPosition},
        {"FaxTel", &U::FaxTel},
        {"FaxExt", &U::FaxExt},
        {"OfficeTel", &U::OfficeTel},
        {"OfficeExt", &U::OfficeExt},
        {"MobileTel", &U::MobileTel},
        {"Permission", &U::Permission},
        {"Email", &U::Email},
        {"FaxToEMail", &U::FaxToEMail},
        {"MSN", &U::MSN},
        {"QQ", &U::QQ},
        {"BadgeList", &U::BadgeList},
        {"CC", &U::CC},
        {"SendCC", &U::SendCC},
        {"PersonalChannel", &U::PersonalChannel},
        {"CheckExp", &U::CheckExp},
        {"BadgeExp", &U::BadgeExp},
        {"Province", &U::Province},
        {"City", &U::City},
        {"SSection", &U::SSection},
        {"DefaultNum", &U::DefaultNum},
        {"Enable", &U::Enable},
        {"Remark", &U::Remark},
        {"Groups", &U::Groups},
    });
    return columns;
}

// Gives the table's own name for a requested column, or null when there is none. A column name
// cannot be a bound parameter and has to be written into the SQL, so callers use the returned name
// and stop on null. The where argument is the calling method's name, for the log.
const char* Column(const QString& name, const char* where)
{
    const char* column = Columns().Find(name);
    if (!column)
        qWarning("%s: refused a search on a column the table does not have", where);
    return column;
}

// Always writes a WHERE, so the condition must not be empty: "WHERE ;" is a syntax error.
std::string Select(const std::string& where)
{
    return std::string("SELECT * FROM ") + kTable + " WHERE " + where + ";";
}

// "(c HasKey v1 OR c HasKey v2 ...)"; empty text for an empty list.
std::string AnyKey(const char* column, const QStringList& values, DaoParams& params)
{
    std::string any;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            any += " OR ";
        // Each value gets a parameter of its own: for the values 3 and 12, :key0 is bound to 3 and
        // :key1 to 12. A list holding 3 or 12 as a whole item matches, while one holding only 13
        // does not.
        any += CDBSearch::HasKey(column, ("key" + std::to_string(i)).c_str(), values[i], params);
    }
    // The parentheses matter where this follows an AND. AND binds tighter than OR, so without them
    // "condition AND k0 OR k1" would let in rows that match k1 but fail the condition.
    return any.empty() ? any : "(" + any + ")";
}

// The shared body of the two pattern searches with a condition. A row must match the pattern and
// meet the condition, and with onlyWithBadges it must also have a badge list.
bool SearchWithCondition(const char* where, std::vector<UserInfo_s>& users, const QString& columnName,
                         const QString& pattern, const CDBCondition& condition, bool onlyWithBadges)
{
    // Emptied before the checks, so a refused search leaves no earlier results behind; the false
    // return tells it from a search without matches.
    users.clear();
    const char* column = Column(columnName, where);
    std::string conditionSql;
    DaoParams params;
    if (!column || !condition.Build(Columns().Names(), nullptr, conditionSql, params)) {
        if (column)
            qWarning("%s: refused a condition on a column the table does not have", where);
        return false;
    }
    std::string sql = CDBSearch::Like(column, "pattern", pattern, params);
    // Leaves out blank lists, and null ones too, because a comparison with null is not true in
    // SQL.
    if (onlyWithBadges)
        sql += " AND length(trim(BadgeList)) > 0";
    sql += " AND " + conditionSql;
    // The temporary string from Select lives until the whole call has returned, so its c_str()
    // stays valid while the query runs.
    return TableRows::AppendAll(where, Select(sql).c_str(), params, users, Columns().RowReaderBefore("Groups"));
}

} // namespace

bool CDBUser::GetLocalUser(int userId, UserInfo_s& user)
{
    return TableRows::ReadFirst("CDBUser::GetLocalUser", Select("SUserID = :id").c_str(), {{":id", userId}}, user,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBUser::GetLocalUser(const QString& loginId, UserInfo_s& user)
{
    DaoParams params;
    // Latin letters match in either case, so "anna" finds a user stored as "Anna". LoginID has no
    // unique constraint; if several rows match, only the first is read.
    const std::string sql = Select(CDBSearch::TextEquals("LoginID", "LoginID", loginId, params));
    return TableRows::ReadFirst("CDBUser::GetLocalUser", sql.c_str(), params, user,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBUser::GetLocalUsers(std::vector<UserInfo_s>& users)
{
    users.clear();
    // Written out here because Select cannot make a statement without a WHERE.
    const std::string sql = std::string("SELECT * FROM ") + kTable + ";";
    return TableRows::AppendAll("CDBUser::GetLocalUsers", sql.c_str(), {}, users, Columns().RowReaderBefore("Groups"));
}

bool CDBUser::GetLocalUsers(std::vector<UserInfo_s>& users, const QString& columnName, const QString& pattern)
{
    users.clear();
    const char* column = Column(columnName, "CDBUser::GetLocalUsers");
    if (!column)
        return false;
    DaoParams params;
    const std::string sql = Select(CDBSearch::Like(column, "pattern", pattern, params));
    return TableRows::AppendAll("CDBUser::GetLocalUsers", sql.c_str(), params, users,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBUser::GetLocalUsersEx1(std::vector<UserInfo_s>& users, const QString& columnName, const QString& pattern)
{
    users.clear();
    const char* column = Column(columnName, "CDBUser::GetLocalUsersEx1");
    if (!column)
        return false;
    DaoParams params;
    const std::string extra = CDBSearch::PickerMatch(columnName, column, "pattern", pattern, params);
    // The alias a is required, because PickerMatch writes its columns as "a.<column>". Searching
    // Groups for "Sales*" finds a user with the keys "3|12" if property 12 is called "Sales East".
    // The pattern "*" is matched against the key list itself, so users with an empty list are
    // found as well.
    const std::string sql = std::string("SELECT a.* FROM ") + kTable + " a WHERE 1 = 1 AND " + extra + ";";
    // Uses the full row reader, so the records found here have Groups filled in.
    return TableRows::AppendAll("CDBUser::GetLocalUsersEx1", sql.c_str(), params, users, Columns().RowReader());
}

bool CDBUser::GetLocalUsersByPermission(std::vector<UserInfo_s>& users, const QString& column, const QString& pattern,
                                        const CDBCondition& condition)
{
    return SearchWithCondition("CDBUser::GetLocalUsersByPermission", users, column, pattern, condition, false);
}

bool CDBUser::GetLocalUserWithBadges(std::vector<UserInfo_s>& users, const QString& column, const QString& pattern,
                                     const CDBCondition& condition)
{
    return SearchWithCondition("CDBUser::GetLocalUserWithBadges", users, column, pattern, condition, true);
}

bool CDBUser::GetLocalUsers(std::vector<UserInfo_s>& users, const QString& columnName, const QStringList& values)
{
    users.clear();
    const char* column = Column(columnName, "CDBUser::GetLocalUsers");
    if (!column)
        return false;
    // No values means no matches, which counts as success. Returning here also keeps the empty
    // text of AnyKey out of Select.
    if (values.isEmpty())
        return true;
    DaoParams params;
    const std::string sql = Select(AnyKey(column, values, params));
    return TableRows::AppendAll("CDBUser::GetLocalUsers", sql.c_str(), params, users,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBUser::GetLocalUsersByPermission(std::vector<UserInfo_s>& users, const QString& columnName,
                                        const QStringList& values, const CDBCondition& condition)
{
    users.clear();
    const char* column = Column(columnName, "CDBUser::GetLocalUsersByPermission");
    std::string where;
    DaoParams params;
    if (!column || !condition.Build(Columns().Names(), nullptr, where, params)) {
        if (column)
            qWarning("CDBUser::GetLocalUsersByPermission: refused a condition on a column the table does not have");
        return false;
    }
    // Here an empty list drops the filter instead: every user who meets the condition is returned,
    // unlike in GetLocalUsers with a value list, which then returns none.
    if (!values.isEmpty())
        where += " AND " + AnyKey(column, values, params);
    return TableRows::AppendAll("CDBUser::GetLocalUsersByPermission", Select(where).c_str(), params, users,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBUser::AddLocalUser(UserInfo_s& user)
{
    const CDBColumns<U>& columns = Columns();
    // SUserID is inserted along with the rest, so the record's own id becomes the key, and an id
    // already in the table is refused by the primary key.
    const std::string sql = columns.InsertSql(kTable, 0, columns.Count());
    DaoParams params;
    columns.Bind(user, 0, columns.Count(), params);
    return TableRows::Change("CDBUser::AddLocalUser", sql.c_str(), params);
}

bool CDBUser::ModiLocalUser(UserInfo_s& user)
{
    const CDBColumns<U>& columns = Columns();
    // SET starts after SUserID, while Bind includes it for the WHERE clause. Groups is written as
    // well, so the record must carry the right value; of the reads here, only GetLocalUsersEx1
    // loads it.
    const std::string sql = columns.UpdateSql(kTable, 1, columns.Count(), "SUserID");
    DaoParams params;
    columns.Bind(user, 0, columns.Count(), params);
    return TableRows::Change("CDBUser::ModiLocalUser", sql.c_str(), params);
}

bool CDBUser::DelLocalUser(int userId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "SUserID", userId);
    return TableRows::Change("CDBUser::DelLocalUser", sql);
}

bool CDBUser::DelAllUser(int keepUserId)
{
    SqlBuffer sql;
    // Spares the one user with keepUserId. If no row has that id, the table ends up empty.
    FormatSql(sql, "DELETE FROM %s WHERE %s <> %d;", kTable, "SUserID", keepUserId);
    return TableRows::Change("CDBUser::DelAllUser", sql);
}
