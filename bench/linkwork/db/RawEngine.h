#pragma once
// The database engine alone, through its plain C interface: the baseline that the database
// benchmarks set beside the library, on the same file with the same key and page cache.
#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;

class RawEngine
{
public:
    // Opens the file with the flags the library uses (an attached copy is created with them),
    // keys it with the password (one key derivation), proves the key by reading the schema and
    // sets the library's page cache.
    RawEngine(const QString& path, const QByteArray& password);
    ~RawEngine();
    RawEngine(const RawEngine&) = delete;
    RawEngine& operator=(const RawEngine&) = delete;

    // Steps every row of a query and reads every column with the accessor its declared type
    // calls for (integer, floating point, or text with its length); returns the row count.
    int64_t StepEveryColumn(const char* sql);

    // Runs one statement with ":cost" bound to cost when the statement has it.
    void Execute(const char* sql, double cost = 0.0);

    // Writes a compact keyed copy of the open database into the new file copy (attached
    // under the same key, exported, detached).
    void ExportTo(const QString& copy);

private:
    void Run(const char* sql);

    sqlite3* m_pDb = nullptr;
};
