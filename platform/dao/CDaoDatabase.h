#pragma once
// One encrypted database file (SQLCipher). The key reaches the engine only through its key call,
// never as statement text. Every failure of the engine is thrown as CDaoException.
// A database and its recordsets must not be used from two threads at once: the connection is
// opened without the engine's own locking, and callers serialise its use.
#include "DaoFunctionCall.h"
#include "DaoTypes.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

struct sqlite3;

class CDaoDatabase
{
public:
    CDaoDatabase() = default;
    ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Makes a new keyed database file. Refuses a file that already holds data; an empty file
    // (left by an interrupted creation) is taken over. The key is set before the first write,
    // so the file is never readable without it. The database stays open.
    void Create(const QString& path, const QByteArray& key);

    // Opens an existing file with its key and proves the key by reading the schema: a missing
    // file, an empty file or a wrong key is an error, never a new empty database.
    void Open(const QString& path, const QByteArray& key);

    void Close();
    bool IsOpen() const { return m_pDb != nullptr; }
    QString GetName() const { return m_strPath; }

    // Runs exactly one statement and fails on any error (text after the first statement is
    // refused, so a value that slipped into a statement cannot append another one).
    void Execute(const char* sql);
    void Execute(const char* sql, const DaoParams& params);

    // Rows changed by the last statement.
    int GetRecordsAffected() const;

    void BeginTrans();
    void CommitTrans();
    void Rollback();
    // Whether a transaction is open. The engine ends one itself when a change in it meets a full
    // disk or fails to read or write: what is left of it then is gone, and nothing is committed.
    bool InTransaction() const;

    // The user tables in the engine's order, without the engine's own (sqlite_*).
    std::vector<std::string> GetTableNames() const;
    // True when a user table of that name exists (compared without regard to case).
    bool HasTable(const char* table) const;
    // The columns of a table in their order; empty when the table does not exist.
    std::vector<DaoColumn> GetColumns(const char* table) const;
    // True when the table has the column (names compared without regard to case).
    bool HasColumn(const char* table, const char* column) const;

    // Writes a compact copy of the database at src into the new file dst under the same key
    // and proves that it opens with it. dst must not exist; on any failure dst is removed again
    // and src is untouched. The copy keeps the salt of src, so a key from FileKey(src) opens
    // both. The copy is not flushed to the disk: FlushFile it before anything relies on it
    // (before it is renamed into place), so that changes made to it first cost no flush.
    static void CompactDatabase(const QString& src, const QString& dst, const QByteArray& key);

    // Makes a closed file durable: its data reach the disk before this returns.
    static void FlushFile(const QString& path);

    // The key that the engine derives from the password for the existing file at path (from
    // the salt at its start), in the engine's raw-key form: a key that opens the file without
    // deriving it again. Costs one derivation; deriving once and keying every connection with
    // the result makes opening a file several times cost what opening it once does. The file
    // keeps its format: it still opens with the password. A file too short to hold a salt is
    // an error.
    static QByteArray FileKey(const QString& path, const QByteArray& password);

    // Makes a scalar function of argCount arguments (-1: any number) callable by name from the
    // statements of this connection until it is closed; a function of the same name and count
    // is replaced. The engine may reuse a result for the same arguments within a statement.
    void CreateFunction(const char* name, int argCount, DaoScalarFunction function);

    sqlite3* Handle() const { return m_pDb; }

private:
    void OpenExisting(const QString& path, const QByteArray& key, int flags);
    void OpenKeyed(const QString& path, const QByteArray& key, int flags);
    [[noreturn]] void ThrowLast(const char* what) const;

    sqlite3* m_pDb = nullptr;
    QString m_strPath;
};
