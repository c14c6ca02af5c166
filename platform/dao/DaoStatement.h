#pragma once
// Statement preparation shared by the database and the recordset (internal to this layer).
#include "DaoTypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace DaoStatement {

// Throws CDaoException with the engine's code and message, prefixed by what was being done.
[[noreturn]] void ThrowEngine(sqlite3* db, int code, const char* what);

// Prepares exactly one statement (anything but blanks and ';' after it is refused) and binds the
// parameters by name. The caller finalizes the statement.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql, const DaoParams* params);

// The field type of an engine storage class (SQLITE_INTEGER, ...); anything unknown is Null.
DaoFieldType FieldType(int storageClass);

} // namespace DaoStatement
