/*
 * Reads and writes the address book by putting together one SQL statement per call and handing it
 * to TableRows. The column list in Columns() drives this: it resolves column names given by
 * callers, fills records from rows, and yields the INSERT and UPDATE statements by index range.
 * Rows have two keys, the local ContactID and the server's PublicContactID, and the single-row
 * methods choose between them through KeyColumn. Search patterns and written values travel as
 * bound parameters, while names in the SQL come from fixed literals or the column list.
 */
#include "CDBContact.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CDBSearch.h"
#include "SqlBuffer.h"
#include "TableRows.h"

// The names and their order here match Columns() below; a column added to one has to be added to
// the other at the same place.
bool CDBContact::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "ContactID", "PublicContactID", "Private", "SName", "Department", "SPosition", "Company", "Address",
        "FaxTel", "FaxExt", "OfficeTel", "OfficeExt", "MobileTel", "Email", "MSN", "QQ", "Website",
        "Province", "City", "SSection", "Remark", "Groups");
    // The index needs the table, so a failed creation ends here.
    if (!CClientDBManager::CreateTableIfMissing(tableName, sql))
        return false;
    // The server's contact list changes and deletes public contacts by their public key, one
    // statement each: without an index each of them reads the whole table. Made for files of
    // older builds as well.
    SqlBuffer index;
    // For TCContact the index is named TCContact_PublicContactID. It is not UNIQUE, because
    // AddContact gives every private contact the same PublicContactID, -1.
    FormatSql(index, "CREATE INDEX IF NOT EXISTS %s_PublicContactID ON %s(%s);", table.constData(), table.constData(),
              "PublicContactID");
    return CClientDBManager::Guard("CDBContact::CreateTable", false,
                                   [&] { return CClientDBManager::Execute(index); });
}

namespace {

using C = ContactInfo_s;

// Groups stands last: only the pickers' search (GetContactEx1) reads it, the other reads stop
// before it.

const char kTable[] = "TCContact";
// Zero-based index into Columns(): ContactID is 0, PublicContactID 1, Private 2. ModiContact
// updates from here on, which leaves both keys and the Private flag alone, so a column inserted
// before SName must move this number.
const int kFirstText = 3; // SName

const CDBColumns<C>& Columns()
{
    // Built once, on the first call. Order matters: AddContact and ModiContact select columns by
    // position, and RowReaderBefore cuts the list at Groups.
    static const CDBColumns<C> columns({
        {"ContactID", &C::ContactID},
        {"PublicContactID", &C::PublicContactID},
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
        {"Groups", &C::Groups},
    });
    return columns;
}

// The rows a query type selects; null for a type with none of the bits.
const char* TypeCondition(QUERY_TYPE type, const char* prefix)
{
    // The prefix only switches between two fixed spellings; its text is not used, so an aliased
    // query has to name the table "a". Combined bits do not widen the result: public and private
    // together select the public rows only.
    const bool aliased = prefix && *prefix;
    if (type & QUERY_PUBLIC)
        return aliased ? "a.Private <> 1" : "Private <> 1";
    if (type & QUERY_PRIVATE)
        return aliased ? "a.Private = 1" : "Private = 1";
    if (type & QUERY_ALL)
        return "1 = 1";
    return nullptr;
}

// Returns false so that a caller can log and leave in one statement.
bool Refused(const char* where, const char* what)
{
    qWarning("%s: refused %s", where, what);
    return false;
}

// Yields one of two literals, which is why callers can format it straight into SQL.
const char* KeyColumn(bool byLocalKey)
{
    return byLocalKey ? "ContactID" : "PublicContactID";
}

} // namespace

bool CDBContact::GetContact(std::vector<ContactInfo_s>& contacts, QUERY_TYPE type)
{
    contacts.clear();
    const char* condition = TypeCondition(type, nullptr);
    if (!condition)
        return Refused("CDBContact::GetContact", "a query type without rows");
    const std::string sql = std::string("SELECT * FROM ") + kTable + " WHERE " + condition + ";";
    return TableRows::AppendAll("CDBContact::GetContact", sql.c_str(), {}, contacts,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBContact::GetContact(std::vector<ContactInfo_s>& contacts, const QString& columnName, const QString& pattern,
                            QUERY_TYPE type)
{
    contacts.clear();
    const char* condition = TypeCondition(type, nullptr);
    // Find gives the table's own spelling or null, so the name joined into the SQL below is not
    // the caller's text.
    const char* column = Columns().Find(columnName);
    if (!condition || !column)
        return Refused("CDBContact::GetContact", "a search on a column the table does not have, or without rows");
    DaoParams params;
    const std::string sql = std::string("SELECT * FROM ") + kTable + " WHERE " + condition + " AND "
        + CDBSearch::Like(column, "pattern", pattern, params) + ";";
    return TableRows::AppendAll("CDBContact::GetContact", sql.c_str(), params, contacts,
                                Columns().RowReaderBefore("Groups"));
}

bool CDBContact::GetContactEx1(std::vector<ContactInfo_s>& contacts, const QString& columnName, const QString& pattern,
                               QUERY_TYPE type)
{
    contacts.clear();
    const char* condition = TypeCondition(type, "a.");
    const char* column = Columns().Find(columnName);
    if (!condition || !column)
        return Refused("CDBContact::GetContactEx1", "a search on a column the table does not have, or without rows");
    DaoParams params;
    // PickerMatch gets the caller's spelling as well as the resolved name, since its special case
    // for Groups depends on the exact spelling while Find ignores case.
    const std::string extra = CDBSearch::PickerMatch(columnName, column, "pattern", pattern, params);
    // Selecting a.* keeps the row to this table's columns. The full RowReader is used here, so
    // Groups is filled too.
    const std::string sql = std::string("SELECT a.* FROM ") + kTable + " a WHERE " + condition + " AND " + extra + ";";
    return TableRows::AppendAll("CDBContact::GetContactEx1", sql.c_str(), params, contacts, Columns().RowReader());
}

// PublicContactID is not unique, so a lookup by it takes the first row found. The id is formatted
// as an integer and needs no binding.
bool CDBContact::GetContact(ContactInfo_s& contact, int id, bool byLocalKey)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, KeyColumn(byLocalKey), id);
    return TableRows::ReadFirst("CDBContact::GetContact", sql, {}, contact, Columns().RowReaderBefore("Groups"));
}

int CDBContact::AddContact(ContactInfo_s& contact)
{
    const CDBColumns<C>& columns = Columns();
    // The change to PublicContactID is made on a copy, so the caller's record keeps its own value.
    ContactInfo_s stored = contact;
    if (stored.Private != 0)
        stored.PublicContactID = -1;
    // Starting at 1 leaves out ContactID, so SQLite assigns it. AUTOINCREMENT keys grow beyond all
    // earlier ones, which is why max(ContactID) after the insert finds the new row.
    const std::string insert = columns.InsertSql(kTable, 1, columns.Count());
    DaoParams params;
    columns.Bind(stored, 1, columns.Count(), params);
    return TableRows::Insert("CDBContact::AddContact", insert.c_str(), params, "SELECT max(ContactID) from TCContact;");
}

bool CDBContact::ModiContact(ContactInfo_s& contact)
{
    const CDBColumns<C>& columns = Columns();
    // The record's Private flag picks the key but is not itself written, so a contact cannot
    // change kind here.
    const char* key = KeyColumn(contact.Private != 0);
    const std::string sql = columns.UpdateSql(kTable, kFirstText, columns.Count(), key);
    DaoParams params;
    columns.Bind(contact, kFirstText, columns.Count(), params);
    // The key value is added separately because both key columns lie before kFirstText, outside
    // the range Bind covered.
    params.emplace_back(CDBSearch::ParamName(key), contact.Private != 0 ? contact.ContactID : contact.PublicContactID);
    return TableRows::Change("CDBContact::ModiContact", sql.c_str(), params);
}

// By public key this can remove several rows. Private contacts share -1 there, so they are deleted
// one at a time only by local key.
bool CDBContact::DelContact(int id, bool byLocalKey)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, KeyColumn(byLocalKey), id);
    return TableRows::Change("CDBContact::DelContact", sql);
}

// Matches Private 0 exactly; rows with any other value stay.
bool CDBContact::DelAllPubContact()
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "Private", 0);
    return TableRows::Change("CDBContact::DelAllPubContact", sql);
}
