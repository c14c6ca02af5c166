// SQLCipher (and OpenSSL's libcrypto under it), opened when the first database is: the per-user
// database is opened only after log-on.
#include "LazySqlcipher.h"

#include "LazyBind.h"

#include <sqlite3.h>

// Defines LazySqlcipherUsable and the forwarders for the database calls: opening and keying,
// statements, column values and SQL functions written in C++. The answer of LazySqlcipherUsable is
// kept in a static, so a failed opening is not tried again while the process runs. Its definition
// is hidden because LazySqlcipher.h, included above, declares it so. Function pointer types work
// as pairs since their inner commas stand in parentheses: sqlite3_create_function_v2 has nine
// pairs, so TOVIFAX_LAZY_COUNT gives 9 and TOVIFAX_LAZY_EACH_9 expands them. Destructor arguments
// go through unchanged, so special values such as SQLITE_TRANSIENT keep their meaning. sqlite3_key
// belongs right after sqlite3_open_v2, before any statement reads the database.
TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME, LazySqlcipherUsable)

TOVIFAX_LAZY_BIND(int, sqlite3_bind_blob,
    (sqlite3_stmt*, s), (int, i), (const void*, v), (int, n), (void (*)(void*), d))
TOVIFAX_LAZY_BIND(int, sqlite3_bind_double, (sqlite3_stmt*, s), (int, i), (double, v))
TOVIFAX_LAZY_BIND(int, sqlite3_bind_int64, (sqlite3_stmt*, s), (int, i), (sqlite3_int64, v))
TOVIFAX_LAZY_BIND(int, sqlite3_bind_null, (sqlite3_stmt*, s), (int, i))
TOVIFAX_LAZY_BIND(int, sqlite3_bind_parameter_index, (sqlite3_stmt*, s), (const char*, zName))
TOVIFAX_LAZY_BIND(int, sqlite3_bind_text,
    (sqlite3_stmt*, s), (int, i), (const char*, v), (int, n), (void (*)(void*), d))
TOVIFAX_LAZY_BIND(int, sqlite3_busy_timeout, (sqlite3*, db), (int, ms))
TOVIFAX_LAZY_BIND(int, sqlite3_changes, (sqlite3*, db))
TOVIFAX_LAZY_BIND(int, sqlite3_close, (sqlite3*, db))
TOVIFAX_LAZY_BIND(int, sqlite3_close_v2, (sqlite3*, db))
TOVIFAX_LAZY_BIND(const void*, sqlite3_column_blob, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(int, sqlite3_column_bytes, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(int, sqlite3_column_count, (sqlite3_stmt*, s))
TOVIFAX_LAZY_BIND(double, sqlite3_column_double, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(int, sqlite3_column_int, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(const char*, sqlite3_column_name, (sqlite3_stmt*, s), (int, n))
TOVIFAX_LAZY_BIND(const unsigned char*, sqlite3_column_text, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(int, sqlite3_column_type, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(sqlite3_value*, sqlite3_column_value, (sqlite3_stmt*, s), (int, iCol))
TOVIFAX_LAZY_BIND(int, sqlite3_create_function_v2,
    (sqlite3*, db), (const char*, zFunctionName), (int, nArg), (int, eTextRep), (void*, pApp),
    (void (*)(sqlite3_context*, int, sqlite3_value**), xFunc),
    (void (*)(sqlite3_context*, int, sqlite3_value**), xStep), (void (*)(sqlite3_context*), xFinal),
    (void (*)(void*), xDestroy))
TOVIFAX_LAZY_BIND(const char*, sqlite3_db_filename, (sqlite3*, db), (const char*, zDbName))
TOVIFAX_LAZY_BIND(int, sqlite3_errcode, (sqlite3*, db))
TOVIFAX_LAZY_BIND(const char*, sqlite3_errmsg, (sqlite3*, db))
TOVIFAX_LAZY_BIND(const char*, sqlite3_errstr, (int, rc))
TOVIFAX_LAZY_BIND(int, sqlite3_finalize, (sqlite3_stmt*, s))
TOVIFAX_LAZY_BIND(int, sqlite3_get_autocommit, (sqlite3*, db))
TOVIFAX_LAZY_BIND(int, sqlite3_key, (sqlite3*, db), (const void*, pKey), (int, nKey))
TOVIFAX_LAZY_BIND(int, sqlite3_open_v2, (const char*, filename), (sqlite3**, ppDb), (int, flags), (const char*, zVfs))
TOVIFAX_LAZY_BIND(int, sqlite3_prepare_v2,
    (sqlite3*, db), (const char*, zSql), (int, nByte), (sqlite3_stmt**, ppStmt), (const char**, pzTail))
TOVIFAX_LAZY_BIND(void, sqlite3_result_error, (sqlite3_context*, c), (const char*, z), (int, n))
TOVIFAX_LAZY_BIND(void, sqlite3_result_error_nomem, (sqlite3_context*, c))
TOVIFAX_LAZY_BIND(void, sqlite3_result_null, (sqlite3_context*, c))
TOVIFAX_LAZY_BIND(void, sqlite3_result_text64,
    (sqlite3_context*, c), (const char*, z), (sqlite3_uint64, n), (void (*)(void*), d), (unsigned char, encoding))
TOVIFAX_LAZY_BIND(void, sqlite3_result_value, (sqlite3_context*, c), (sqlite3_value*, v))
TOVIFAX_LAZY_BIND(int, sqlite3_step, (sqlite3_stmt*, s))
TOVIFAX_LAZY_BIND(int, sqlite3_stricmp, (const char*, a), (const char*, b))
TOVIFAX_LAZY_BIND(int, sqlite3_system_errno, (sqlite3*, db))
TOVIFAX_LAZY_BIND(void*, sqlite3_user_data, (sqlite3_context*, c))
TOVIFAX_LAZY_BIND(int, sqlite3_value_bytes, (sqlite3_value*, v))
TOVIFAX_LAZY_BIND(sqlite3_int64, sqlite3_value_int64, (sqlite3_value*, v))
TOVIFAX_LAZY_BIND(const unsigned char*, sqlite3_value_text, (sqlite3_value*, v))
TOVIFAX_LAZY_BIND(int, sqlite3_value_type, (sqlite3_value*, v))
