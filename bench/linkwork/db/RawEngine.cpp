/*
 * Drives one keyed SQLCipher connection directly through the SQLite C interface, so that its cost
 * can be timed without any layer above it. The constructor opens, keys and tunes the connection,
 * and the other methods work on that one handle until the destructor closes it. Each statement is
 * prepared, stepped and finalized within a single call, so none stays open between calls. Errors
 * leave as std::runtime_error carrying SQLite's own message.
 */
#include "RawEngine.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void Fail(sqlite3* db, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

bool HasIntegerAffinity(const char* declared)
{
    if (!declared)
        return false;
    const std::string type = QByteArray(declared).toUpper().toStdString();
    return type.find("INT") != std::string::npos;
}

// Consulted only after the integer test has failed, so a declared "FLOATING POINT" counts as
// integer because "POINT" contains "INT".
bool IsFloatType(const char* declared)
{
    if (!declared)
        return false;
    const std::string type = QByteArray(declared).toUpper().toStdString();
    return type.find("FLOA") != std::string::npos || type.find("REAL") != std::string::npos
        || type.find("DOUB") != std::string::npos;
}

} // namespace

RawEngine::RawEngine(const QString& path, const QByteArray& password)
{
    try {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_pDb, flags, nullptr) != SQLITE_OK) {
            Fail(m_pDb, "open");
        }
        if (sqlite3_key(m_pDb, password.constData(), password.size()) != SQLITE_OK)
            Fail(m_pDb, "key");
        // sqlite3_key does not check the password; a wrong one shows only at the first read of the
        // file, which this query forces.
        Run("SELECT count(*) FROM sqlite_master;");
        // A negative cache size counts KiB rather than pages: 65536 KiB is 64 MiB.
        Run("PRAGMA cache_size = -65536;");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here. The
        // message was already copied into the exception.
        sqlite3_close_v2(m_pDb);
        throw;
    }
}

RawEngine::~RawEngine()
{
    sqlite3_close_v2(m_pDb);
}

void RawEngine::Run(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_pDb, sql, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(m_pDb, sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        Fail(m_pDb, sql);
}

int64_t RawEngine::StepEveryColumn(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_pDb, sql, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(m_pDb, sql);
    enum Kind { Int, Float, Text };
    const int columns = sqlite3_column_count(stmt);
    Kind kinds[256];
    for (int i = 0; i < columns && i < 256; ++i) {
        // An expression such as count(*) has no declared type; the null makes the column Text.
        const char* declared = sqlite3_column_decltype(stmt, i);
        kinds[i] = HasIntegerAffinity(declared) ? Int : (IsFloatType(declared) ? Float : Text);
    }
    int64_t rows = 0;
    int64_t sum = 0;
    double costs = 0.0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            switch (kinds[i]) {
            case Int:
                sum += sqlite3_column_int(stmt, i);
                break;
            case Float:
                costs += sqlite3_column_double(stmt, i);
                break;
            case Text: {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                // Asked after the text, so that the length is that of the UTF-8 form.
                const int bytes = sqlite3_column_bytes(stmt, i);
                sum += text && bytes > 0 ? text[bytes - 1] : 0;
                break;
            }
            }
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        Fail(m_pDb, sql);
    // The sums exist only to keep the column reads from being optimized away.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(costs);
    return rows;
}

void RawEngine::Execute(const char* sql, double cost)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_pDb, sql, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(m_pDb, sql);
    if (const int index = sqlite3_bind_parameter_index(stmt, ":cost"))
        sqlite3_bind_double(stmt, index, cost);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // Stepped only once, so a statement that returns rows succeeds at its first row.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        Fail(m_pDb, sql);
}

void RawEngine::ExportTo(const QString& copy)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_pDb, "ATTACH DATABASE ?1 AS compacted;", -1, &stmt, nullptr) != SQLITE_OK)
        Fail(m_pDb, "attach");
    const QByteArray target = QFile::encodeName(copy);
    sqlite3_bind_text(stmt, 1, target.constData(), target.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        Fail(m_pDb, "attach");
    Run("PRAGMA compacted.journal_mode = OFF;");
    Run("PRAGMA compacted.synchronous = OFF;");
    Run("SELECT sqlcipher_export('compacted');");
    Run("DETACH DATABASE compacted;");
}
