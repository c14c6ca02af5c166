#pragma once
// The schema of the user's database: which tables every connect creates, in which order, and
// the four migration lists that bring files of older builds up to date. The maintenance tool
// runs the same lists over every user's file, so they live here as data with the passes that
// walk them, on any open database.
#include "CDaoDatabase.h"

#include <QString>

#include <vector>

// One step of the table creation: the table and the CreateTable of its class.
struct DBTableStep
{
    const char* table;
    bool (*create)(const QString& tableName);
};

// Rows of the migration lists; a row whose first text is empty ends its list.
struct DBStatementRow
{
    const char* statement;
};
struct DBColumnRow // columns to add, and column types to change
{
    const char* table;
    const char* column;
    const char* type;
};
struct DBDropRow
{
    const char* table;
    const char* column;
};

namespace DBSchema {

const std::vector<DBTableStep>& TableCreationOrder();

const std::vector<DBStatementRow>& StatementList();
const std::vector<DBColumnRow>& ColumnsToAdd();
const std::vector<DBColumnRow>& ColumnTypesToChange();
const std::vector<DBDropRow>& ColumnsToDrop();

// The passes. Each walks its list to the end row; names come only from the lists. An engine
// error leaves the pass (the rows after it do not run on this connect).
void RunStatements(CDaoDatabase& db, const std::vector<DBStatementRow>& list);
void AddColumns(CDaoDatabase& db, const std::vector<DBColumnRow>& list);
void ChangeColumnTypes(CDaoDatabase& db, const std::vector<DBColumnRow>& list);
void DropColumns(CDaoDatabase& db, const std::vector<DBDropRow>& list);

// The four passes over the lists above, in their order.
void RunMigrations(CDaoDatabase& db);

} // namespace DBSchema
