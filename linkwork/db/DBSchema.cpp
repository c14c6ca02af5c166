/*
 * Keeps the table creation order and the migration lists as data, and walks the lists over an open
 * database. The three column passes look at the tables as they stand and touch only what differs,
 * so they can run again on a file already brought up to date. A new column is a plain ALTER TABLE,
 * while a changed type or a dropped column goes through RebuildTable, which copies the whole
 * table. Errors of the engine travel up as exceptions: RebuildTable undoes its own work and passes
 * them on.
 */
#include "DBSchema.h"

#include "CDBAdv.h"
#include "CDBAudit.h"
#include "CDBBadge.h"
#include "CDBBlack.h"
#include "CDBChStatus.h"
#include "CDBChannelCfg.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFaxOrder.h"
#include "CDBFaxPageCfg.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CDBFooter.h"
#include "CDBGlobalCfg.h"
#include "CDBGroup.h"
#include "CDBIdentity.h"
#include "CDBInternalCode.h"
#include "CDBInternationalCode.h"
#include "CDBOrg.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "CDBUsrCfg.h"
#include "CDaoException.h"
#include "CDaoRecordset.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <string>

namespace {

bool IsEnd(const char* text)
{
    return !text || !*text;
}

// Names cannot be bound as parameters, so they go into the statement text as quoted identifiers. A
// quote inside a name is doubled: a"b becomes "a""b".
std::string Quote(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// SQLite matches table and column names without regard to case, so a list row has to find a column
// that the file declares in another case.
bool SameName(const std::string& a, const char* b)
{
    return QByteArray(a.c_str()).compare(QByteArray(b), Qt::CaseInsensitive) == 0;
}

// The affinity that the engine gives a declared type; only this decides how values are kept.
char Affinity(const std::string& declared)
{
    // The order of the tests is part of the rule, as the first match wins: "FLOATING POINT" is an
    // integer type because POINT contains INT. LONGTEXT gives 'T', an empty type 'B', and DECIMAL,
    // which matches nothing, 'N'.
    const QByteArray type = QByteArray(declared.c_str()).toUpper();
    if (type.contains("INT"))
        return 'I';
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return 'T';
    if (type.isEmpty() || type.contains("BLOB"))
        return 'B';
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return 'R';
    return 'N';
}

// The engine of this build cannot drop a column or change its type in place, so the table is
// rebuilt: renamed, made again with the changed columns, filled from the old one, and the old
// one dropped, all in one transaction. The counter of an AUTOINCREMENT key is carried over, so
// that a key is never handed out twice.
void RebuildTable(CDaoDatabase& db, const char* table, const std::function<bool(DaoColumn&)>& keep)
{
    const std::vector<DaoColumn> before = db.GetColumns(table);
    // The name as the file spells it is needed below: the lookups in sqlite_master and
    // sqlite_sequence compare with =, which minds case, and the rebuilt table keeps its old
    // spelling.
    std::string actualName = table;
    for (const std::string& name : db.GetTableNames())
        if (SameName(name, table))
            actualName = name;
    bool autoIncrement = false;
    {
        // AUTOINCREMENT is read from the stored CREATE text. The block ends the recordset before
        // the table is altered, since SQLite refuses to drop a table while a query is still being
        // read.
        CDaoRecordset rs(&db);
        rs.Open("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :t;",
                {{"t", QString::fromStdString(actualName)}});
        autoIncrement = !rs.IsEOF() && rs.GetFieldText(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }
    std::vector<DaoColumn> after;
    // Each column is a copy, so keep may edit it: what it changes goes into the new definition,
    // and returning false leaves the column out.
    for (DaoColumn column : before)
        if (keep(column))
            after.push_back(column);
    // A single key is declared on its column, the only place where SQLite takes AUTOINCREMENT;
    // several keys need one PRIMARY KEY clause at the end of the definition.
    const long keys = std::count_if(after.begin(), after.end(), [](const DaoColumn& c) { return c.primaryKey; });

    const std::string oldName = actualName + "__rebuild";
    std::string definition;
    std::string columns;
    std::string compositeKey;
    for (const DaoColumn& column : after) {
        if (!definition.empty()) {
            definition += ", ";
            columns += ", ";
        }
        definition += Quote(column.name) + " " + column.type;
        // A key whose type no longer has integer affinity loses AUTOINCREMENT, which SQLite would
        // reject there. An integer key ID and a text Name give "ID" integer PRIMARY KEY
        // AUTOINCREMENT, "Name" text.
        if (column.primaryKey && keys == 1)
            definition += autoIncrement && Affinity(column.type) == 'I' ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
        if (column.primaryKey && keys > 1)
            compositeKey += (compositeKey.empty() ? "" : ", ") + Quote(column.name);
        columns += Quote(column.name);
    }
    if (!compositeKey.empty())
        definition += ", PRIMARY KEY(" + compositeKey + ")";

    // A savepoint nests: the rebuild is one unit also inside the connect's own transaction.
    db.Execute("SAVEPOINT rebuild_table;");
    try {
        // The old table moves aside first to free its name for the new one.
        db.Execute(("ALTER TABLE " + Quote(actualName) + " RENAME TO " + Quote(oldName) + ";").c_str());
        db.Execute(("CREATE TABLE " + Quote(actualName) + "(" + definition + ");").c_str());
        // The same column list stands on both sides, so values are matched by name and a dropped
        // column simply stays behind in the old table.
        db.Execute(("INSERT INTO " + Quote(actualName) + "(" + columns + ") SELECT " + columns + " FROM "
                    + Quote(oldName) + ";").c_str());
        // The copy has started a counter for the new table at the highest key still present, which
        // can be too low. With keys handed out up to 10 and rows 8 to 10 deleted, it says 7 while
        // the old table's entry says 10: the 7 is deleted and the 10 renamed to the new table.
        // Without an old entry the new one stays. This comes before the DROP, which removes the
        // old table's entry, and only for AUTOINCREMENT, as sqlite_sequence may not exist
        // otherwise.
        if (autoIncrement) {
            const DaoParams names{{"new", QString::fromStdString(actualName)}, {"old", QString::fromStdString(oldName)}};
            db.Execute("DELETE FROM sqlite_sequence WHERE name = :new AND EXISTS "
                       "(SELECT 1 FROM sqlite_sequence WHERE name = :old);", names);
            db.Execute("UPDATE sqlite_sequence SET name = :new WHERE name = :old;", names);
        }
        db.Execute(("DROP TABLE " + Quote(oldName) + ";").c_str());
        db.Execute("RELEASE rebuild_table;");
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so it is released as well. An
        // outer transaction stays open, and the rethrow lets its owner decide about it.
        db.Execute("ROLLBACK TO rebuild_table;");
        db.Execute("RELEASE rebuild_table;");
        throw;
    }
}

} // namespace

namespace DBSchema {

// TCFaxRecord and TCFaxRecordTemp share one create function, so the caller has to pass the table's
// name on to it.
const std::vector<DBTableStep>& TableCreationOrder()
{
    static const std::vector<DBTableStep> order = {
        {"TCLocalUser", &CDBUser::CreateTable},
        {"TCContact", &CDBContact::CreateTable},
        {"TCBadgeList", &CDBBadge::CreateTable},
        {"TCFooterList", &CDBFooter::CreateTable},
        {"TCCoverList", &CDBCover::CreateTable},
        {"TCOrganization", &CDBOrg::CreateTable},
        {"TCFaxRecord", &CDBFaxOrder::CreateTable},
        {"TCFolderInf", &CDBFolder::CreateTable},
        {"TCBlacklist", &CDBBlack::CreateTable},
        {"TCInternalCode", &CDBInternalCode::CreateTable},
        {"TCInternationalCode", &CDBInternationalCode::CreateTable},
        {"TCAudit", &CDBAudit::CreateTable},
        {"TCFaxPageCfg", &CDBFaxPageCfg::CreateTable},
        {"TCAdvertisement", &CDBAdv::CreateTable},
        {"TCChannelConfig", &CDBChannelCfg::CreateTable},
        {"TCFaxRecordTemp", &CDBFaxOrder::CreateTable},
        {"TCGlobalCfg", &CDBGlobalCfg::CreateTable},
        {"TCChStatus", &CDBChStatus::CreateTable},
        {"TCProperty", &CDBProp::CreateTable},
        {"TCGroup", &CDBGroup::CreateTable},
        {"TCUsrCfg", &CDBUsrCfg::CreateTable},
        {"TCDatabaseID", &CDBIdentity::CreateTable},
    };
    return order;
}

// Holds only the end row, so its pass runs nothing; a new statement goes before that row.
const std::vector<DBStatementRow>& StatementList()
{
    static const std::vector<DBStatementRow> list = {{""}};
    return list;
}

// A new row goes before the end row, as nothing after it is read. Changing a column's name here
// renames nothing in a file: the pass finds the new name missing and adds a second column.
const std::vector<DBColumnRow>& ColumnsToAdd()
{
    static const std::vector<DBColumnRow> list = {
        {"TCAudit", "DateBadge", "integer"},
        {"TCAudit", "BadeFile", "text"},
        {"TCLocalUser", "Enable", "integer"},
        {"TCLocalUser", "Groups", "text"},
        {"TCContact", "Groups", "text"},
        {"TCFolderInf", "ParentID", "integer"},
        {"TCFaxRecord", "SendCh", "integer"},
        {"TCFaxRecord", "OrderNum", "text"},
        {"TCFaxRecord", "DefaultCC", "text"},
        {"TCFaxRecord", "MailFax", "integer"},
        {"TCFaxRecord", "CardID", "text"},
        {"TCFaxRecord", "TradeID", "text"},
        {"TCFaxRecordTemp", "DefaultCC", "text"},
        {"TCFaxRecordTemp", "MailFax", "integer"},
        {"TCFaxRecordTemp", "CardID", "text"},
        {"TCFaxRecordTemp", "TradeID", "text"},
        {"TCGlobalCfg", "CheckExpLast", "integer"},
        {"TCGlobalCfg", "BadgeExpLast", "integer"},
        {"TCProperty", "InID", "integer"},
        {"", "", ""},
    };
    return list;
}

// Each row is judged by itself: two columns of one table that both differ in affinity mean two
// rebuilds of it.
const std::vector<DBColumnRow>& ColumnTypesToChange()
{
    static const std::vector<DBColumnRow> list = {
        {"TCFaxRecord", "TargetNum", "LONGTEXT"},
        {"TCFaxRecord", "CCNum", "LONGTEXT"},
        {"TCFaxRecord", "CopyNum", "LONGTEXT"},
        {"TCFaxRecord", "SuccessNum", "LONGTEXT"},
        {"TCFaxRecord", "FailedNum", "LONGTEXT"},
        {"TCFaxRecordTemp", "TargetNum", "LONGTEXT"},
        {"TCFaxRecordTemp", "CCNum", "LONGTEXT"},
        {"TCFaxRecordTemp", "CopyNum", "LONGTEXT"},
        {"TCFaxRecordTemp", "SuccessNum", "LONGTEXT"},
        {"TCFaxRecordTemp", "FailedNum", "LONGTEXT"},
        {"", "", ""},
    };
    return list;
}

const std::vector<DBDropRow>& ColumnsToDrop()
{
    static const std::vector<DBDropRow> list = {{"", ""}};
    return list;
}

void RunStatements(CDaoDatabase& db, const std::vector<DBStatementRow>& list)
{
    // Nothing is looked up first, unlike in the column passes, so a listed statement must bear
    // being run again on a file that has had it.
    for (const DBStatementRow& row : list) {
        if (IsEnd(row.statement))
            break;
        db.Execute(row.statement);
    }
}

void AddColumns(CDaoDatabase& db, const std::vector<DBColumnRow>& list)
{
    for (const DBColumnRow& row : list) {
        if (IsEnd(row.table))
            break;
        // Adding a column that is already there is an error in SQLite and would end the pass, so
        // such rows are skipped, as are those of a missing table. In rows already stored the new
        // column is null.
        if (!db.HasTable(row.table) || db.HasColumn(row.table, row.column))
            continue;
        const std::string sql = "ALTER TABLE " + Quote(row.table) + " ADD COLUMN " + Quote(row.column) + " " + row.type + ";";
        db.Execute(sql.c_str());
    }
}

void ChangeColumnTypes(CDaoDatabase& db, const std::vector<DBColumnRow>& list)
{
    for (const DBColumnRow& row : list) {
        if (IsEnd(row.table))
            break;
        if (!db.HasTable(row.table))
            continue;
        // The engine keeps a value by the affinity of the declared type, not by the type's name:
        // "text" and "LONGTEXT" are both text and hold texts of any length, so the change that
        // the older file format needed at every connect has nothing to do here. Only a change of
        // affinity rebuilds the table.
        bool needed = false;
        // A column the table lacks leaves needed false, so it causes no rebuild.
        for (const DaoColumn& column : db.GetColumns(row.table))
            if (SameName(column.name, row.column) && Affinity(column.type) != Affinity(row.type))
                needed = true;
        if (!needed)
            continue;
        // Changes the type of the one column and keeps them all.
        RebuildTable(db, row.table, [&row](DaoColumn& column) {
            if (SameName(column.name, row.column))
                column.type = row.type;
            return true;
        });
    }
}

void DropColumns(CDaoDatabase& db, const std::vector<DBDropRow>& list)
{
    for (const DBDropRow& row : list) {
        if (IsEnd(row.table))
            break;
        // Without the column a rebuild would copy the whole table for nothing.
        if (!db.HasTable(row.table) || !db.HasColumn(row.table, row.column))
            continue;
        RebuildTable(db, row.table, [&row](DaoColumn& column) { return !SameName(column.name, row.column); });
    }
}

// Columns are added first, so a later pass may name one just added. An exception in one pass also
// skips the passes after it.
void RunMigrations(CDaoDatabase& db)
{
    RunStatements(db, StatementList());
    AddColumns(db, ColumnsToAdd());
    ChangeColumnTypes(db, ColumnTypesToChange());
    DropColumns(db, ColumnsToDrop());
}

} // namespace DBSchema
