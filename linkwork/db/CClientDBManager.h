#pragma once
// The one local database of the process: the encrypted file of the user who logged on. It is
// found (and its folders made) from the log-on id, compacted, opened or created, brought to the
// current schema, and then used by the table classes through the few primitives here.
//
// How a table class runs a statement:
//   SqlBuffer sql;
//   FormatSql(sql, "UPDATE %s SET %s = %s WHERE %s = %d;", "TCFolderInf", "FolderName",
//             SqlText(name).c_str(), "FolderID", id);
//   return CClientDBManager::Guard("CDBFolder::ModiFolder", false,
//                                  [&] { return CClientDBManager::Execute(sql); });
// and a query:
//   return CClientDBManager::Guard("...", false, [&] {
//       CppSQLite3Query query;          // over m_DB; no rows while no database is open
//       query.Open(sql);
//       while (!query.IsEOF()) { ...GetIntField / DecodeUtf8Escapes(GetStringField)...; query.MoveNext(); }
//       return true;
//   });
// Guard holds the lock for the whole body and turns an engine error into the failed result.
#include "CDaoDatabase.h"
#include "CDaoException.h"

#include <QString>

#include <mutex>

class CClientDBManager
{
public:
    CClientDBManager() = default;
    ~CClientDBManager();

    // Closes whatever is open, then opens (or creates) the user's database, creates the missing
    // tables and runs the migrations, all in one transaction. False for an id that cannot name
    // a user folder, when the file cannot be opened with the database password (it is then left
    // as it is), or when a table cannot be made: the transaction is then rolled back and the
    // database closed.
    static bool ConnectDB(const QString& loginId);
    static void Disconnect();

    // Without the engine's own tables; names compared without regard to case.
    static bool IsTabExist(const char* table);
    static bool IsTabItemExist(const char* table, const char* column);

    static void Lock();
    static void UnLock();

    // Why the database last refused something (an open, a table or row it could not write, no
    // database open), in the user's words (the engine's own are for the log), and whether it was for want of space: the disk full,
    // or the file not allowed to grow. A caller that got a failed result tells the user the
    // reason with these.
    static QString LastErrorText();
    static bool LastErrorIsNoSpace();
    // The user folder that the last ConnectDB could not make (the refusal then), and the system's
    // words for why; empty when it made it or did not get that far.
    static QString UnmadeUserFolder(QString* reason = nullptr);

    // One statement; false when no database is open, or when it belongs to a CDBTransaction that
    // the engine has ended (a change in it met a full disk): run now it would be stored on its own,
    // apart from the changes before it, so it is not run, and the refusal that ended the transaction
    // stays the reason to tell. Engine errors are thrown as CDaoException (Guard catches them at the
    // table boundary). The lock is the caller's.
    static bool Execute(const char* sql);
    static bool Execute(const char* sql, const DaoParams& params);
    // The first field of the first row as GetIntField reads it; -1 for no row or no database.
    static int ExecScalar(const char* sql);

    // The create-table step of every table class: runs createSql when the open database has
    // no table of that name. False only for an engine error.
    static bool CreateTableIfMissing(const QString& table, const char* createSql);

    // Runs body under the lock; an engine error is reported and gives the failed value, so
    // that it neither ends the program nor leaves the lock held.
    template <class T, class Body>
    static T Guard(const char* where, T failed, Body&& body)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        try {
            return body();
        } catch (const CDaoException& e) {
            ReportEngineError(where, e);
            return failed;
        }
    }

    static CDaoDatabase m_DB;
    static QString m_strDBPath;
    // The single lock of the database layer (re-entrant). The table classes hold it around each
    // statement and each query, from opening to closing.
    static std::recursive_mutex m_Mutex;

private:
    // A transaction's begin and commit are refusals of the database too: a caller tells their reason.
    friend class CDBTransaction;

    static QString GetDBPath(const QString& loginId);
    // What every connection of m_DB needs before the table classes use it.
    static void SetUpConnection();
    // Brings the open database to the schema of this build in one transaction; on failure it
    // is rolled back, reported and m_DB closed.
    static bool UpdateSchema();
    static void ReportEngineError(const char* where, const CDaoException& e);
    static void NoteRefusal(const CDaoException& e);
    // Whether a change may run now (see Execute).
    static bool MayChange();

    // Set by a CDBTransaction from its begin to its commit or roll-back.
    static bool m_transactionHeld;

    // The last refusal, kept until the next one.
    static CDaoException m_lastError;
    // The user folder the last ConnectDB could not make.
    static QString m_strUnmadeFolder;
};
