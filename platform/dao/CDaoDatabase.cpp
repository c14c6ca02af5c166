#include "CDaoDatabase.h"

#include "CCryptoModule.h"
#include "CDaoException.h"
#include "DaoStatement.h"
#include "LazySqlcipher.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <new>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// How the engine keys a file from a password: PBKDF2 with HMAC-SHA1 over the 16 bytes of salt
// at the start of the file, 64,000 rounds, a 256-bit key. These are the engine's settings that
// every file of this system was written with; the raw key and its salt, written as
// x'<key><salt>' in hex, key a connection without the derivation.
const int kSaltBytes = 16;
const int kKeyBytes = 32;
const int kKeyRounds = 64000;

using word32 = uint32_t;

// Thrown when the cipher module that hashes the key cannot be had: the file is then not opened,
// and nothing in it is touched.
[[noreturn]] void ThrowNoCipher()
{
    throw CDaoException(0, "the cipher module cannot be loaded: " + CCryptoModule::ErrorString().toStdString());
}

// SHA-1 over whole 64-byte blocks given as big-endian words (the form the block function of the
// hash takes), so that the HMAC pads are hashed once for all rounds of the derivation instead of
// once per round: each round then costs two blocks, not four.
class PadHashes
{
public:
    explicit PadHashes(const QByteArray& password)
    {
        QByteArray key = password;
        if (key.size() > int(CCryptoModule::kSha1Block)) {
            key.resize(CCryptoModule::kSha1Size);
            if (!CCryptoModule::Sha1(password.constData(), size_t(password.size()),
                                     reinterpret_cast<unsigned char*>(key.data())))
                ThrowNoCipher();
        }
        key.resize(CCryptoModule::kSha1Block, '\0');
        HashPad(key, 0x36, m_inner);
        HashPad(key, 0x5c, m_outer);
        key.fill('\0');
    }

    // Replaces a 20-byte message (five words) by its HMAC.
    void Mac(word32 text[5]) const
    {
        // The message or the inner digest, its end mark and the bit length of pad plus message.
        word32 block[16] = {0, 0, 0, 0, 0, 0x80000000u, 0, 0, 0, 0, 0, 0, 0, 0, 0, (64 + 20) * 8};
        word32 inner[5];
        std::copy(m_inner, m_inner + 5, inner);
        std::copy(text, text + 5, block);
        if (!CCryptoModule::Sha1Transform(inner, block))
            ThrowNoCipher();
        std::copy(inner, inner + 5, block);
        std::copy(m_outer, m_outer + 5, text);
        if (!CCryptoModule::Sha1Transform(text, block))
            ThrowNoCipher();
    }

private:
    static void HashPad(const QByteArray& key, unsigned char pad, word32 state[5])
    {
        if (!CCryptoModule::Sha1InitState(state))
            ThrowNoCipher();
        word32 block[16];
        for (int i = 0; i < 16; ++i) {
            block[i] = 0;
            for (int b = 0; b < 4; ++b)
                block[i] = (block[i] << 8) | (static_cast<unsigned char>(key[i * 4 + b]) ^ pad);
        }
        if (!CCryptoModule::Sha1Transform(state, block))
            ThrowNoCipher();
    }

    word32 m_inner[5];
    word32 m_outer[5];
};

// PBKDF2-HMAC-SHA1 of the password over a salt of kSaltBytes.
QByteArray DeriveKey(const QByteArray& password, const QByteArray& salt)
{
    const PadHashes hmac(password);
    QByteArray key;
    for (word32 index = 1; key.size() < kKeyBytes; ++index) {
        // The first round's message: the salt and the block's number, 20 bytes.
        word32 u[5];
        for (int i = 0; i < 4; ++i)
            u[i] = word32(static_cast<unsigned char>(salt[i * 4])) << 24 | word32(static_cast<unsigned char>(salt[i * 4 + 1])) << 16
                | word32(static_cast<unsigned char>(salt[i * 4 + 2])) << 8 | static_cast<unsigned char>(salt[i * 4 + 3]);
        u[4] = index;
        word32 sum[5] = {0, 0, 0, 0, 0};
        for (int round = 0; round < kKeyRounds; ++round) {
            hmac.Mac(u);
            for (int i = 0; i < 5; ++i)
                sum[i] ^= u[i];
        }
        for (const word32 w : sum) {
            for (int shift = 24; shift >= 0; shift -= 8)
                key.append(char(w >> shift));
        }
    }
    key.truncate(kKeyBytes);
    return key;
}

// Quotes a table name for the statements of this layer that cannot bind it (pragmas).
std::string QuoteIdentifier(const char* name)
{
    std::string quoted = "\"";
    for (const char* p = name; p && *p; ++p) {
        if (*p == '"')
            quoted += '"';
        quoted += *p;
    }
    quoted += '"';
    return quoted;
}

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    return b && sqlite3_stricmp(a.c_str(), b) == 0;
}

// Runs a statement that returns rows (pragmas with results, exports) and drops the rows.
void StepAll(sqlite3* db, const char* sql, const DaoParams* params)
{
    sqlite3_stmt* stmt = DaoStatement::Prepare(db, sql, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        DaoStatement::ThrowEngine(db, rc, "running a statement");
}

// The engine's entry point of every registered function; it owns a copy of the function.
void CallFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    DaoFunctionCall call(context, argc, reinterpret_cast<void**>(argv));
    try {
        (*static_cast<DaoScalarFunction*>(sqlite3_user_data(context)))(call);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& e) {
        call.ResultError(e.what());
    } catch (...) {
        call.ResultError("the function failed");
    }
}

void DestroyFunction(void* function)
{
    delete static_cast<DaoScalarFunction*>(function);
}

} // namespace

CDaoDatabase::~CDaoDatabase()
{
    Close();
}

void CDaoDatabase::OpenKeyed(const QString& path, const QByteArray& key, int flags)
{
    Close();
    // SQLCipher is bound at its first use: an engine that cannot be loaded fails this opening as
    // any other cause would, and the program goes on.
    if (!LazySqlcipherUsable())
        throw CDaoException(SQLITE_CANTOPEN, "cannot open the database file " + path.toStdString()
                                                 + ": the database engine SQLCipher cannot be loaded");
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (the client's database lock serialises
    // every use), so the engine's own per-call mutex only costs time on large reads.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = "cannot open the database file " + path.toStdString() + ": ";
        message += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw CDaoException(rc, message);
    }
    rc = sqlite3_key(db, key.constData(), key.size());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw CDaoException(rc, "the engine refused the key");
    }
    sqlite3_busy_timeout(db, 5000);
    // Reading the schema is what proves the key: with a wrong one the first page does not
    // decrypt and the engine answers "file is not a database".
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master;", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        std::string message = "the database file " + path.toStdString()
            + " does not open with the database password: " + sqlite3_errmsg(db);
        sqlite3_close(db);
        throw CDaoException(rc, message);
    }
    m_pDb = db;
    m_strPath = path;
}

void CDaoDatabase::Create(const QString& path, const QByteArray& key)
{
    // O_EXCL makes sure an existing file is never taken for a new one; only an empty file (a
    // creation that stopped before its first write) may be reused.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (const int error = errno; error != EEXIST || QFileInfo(path).size() != 0) {
        throw CDaoException(SQLITE_CANTOPEN, "cannot create the database file " + path.toStdString()
                                                 + ": " + (error == EEXIST ? "it already exists" : std::strerror(error)),
                            error);
    }
    OpenKeyed(path, key, SQLITE_OPEN_READWRITE);
    // Writing the header now fixes the key in the file: from here on nothing reads it without.
    try {
        StepAll(m_pDb, "PRAGMA user_version = 0;", nullptr);
    } catch (...) {
        Close();
        throw;
    }
}

void CDaoDatabase::Open(const QString& path, const QByteArray& key)
{
    OpenExisting(path, key, SQLITE_OPEN_READWRITE);
}

void CDaoDatabase::OpenExisting(const QString& path, const QByteArray& key, int flags)
{
    QFileInfo info(path);
    if (!info.exists())
        throw CDaoException(SQLITE_CANTOPEN, "the database file " + path.toStdString() + " does not exist");
    if (info.size() == 0)
        throw CDaoException(SQLITE_NOTADB, "the database file " + path.toStdString() + " is empty");
    OpenKeyed(path, key, flags);
}

void CDaoDatabase::Close()
{
    if (m_pDb) {
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
    }
    m_strPath.clear();
}

void CDaoDatabase::ThrowLast(const char* what) const
{
    DaoStatement::ThrowEngine(m_pDb, m_pDb ? sqlite3_errcode(m_pDb) : SQLITE_MISUSE, what);
}

void CDaoDatabase::Execute(const char* sql)
{
    if (!m_pDb)
        throw CDaoException(SQLITE_MISUSE, "no database is open");
    StepAll(m_pDb, sql, nullptr);
}

void CDaoDatabase::Execute(const char* sql, const DaoParams& params)
{
    if (!m_pDb)
        throw CDaoException(SQLITE_MISUSE, "no database is open");
    StepAll(m_pDb, sql, &params);
}

int CDaoDatabase::GetRecordsAffected() const
{
    return m_pDb ? sqlite3_changes(m_pDb) : 0;
}

void CDaoDatabase::BeginTrans()
{
    Execute("BEGIN IMMEDIATE;");
}

void CDaoDatabase::CommitTrans()
{
    Execute("COMMIT;");
}

void CDaoDatabase::Rollback()
{
    if (InTransaction())
        Execute("ROLLBACK;");
}

bool CDaoDatabase::InTransaction() const
{
    return m_pDb && !sqlite3_get_autocommit(m_pDb);
}

std::vector<std::string> CDaoDatabase::GetTableNames() const
{
    std::vector<std::string> names;
    if (!m_pDb)
        return names;
    sqlite3_stmt* stmt = DaoStatement::Prepare(
        m_pDb, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';",
        nullptr);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        ThrowLast("listing the tables");
    return names;
}

bool CDaoDatabase::HasTable(const char* table) const
{
    for (const std::string& name : GetTableNames()) {
        if (SameNameIgnoringCase(name, table))
            return true;
    }
    return false;
}

std::vector<DaoColumn> CDaoDatabase::GetColumns(const char* table) const
{
    std::vector<DaoColumn> columns;
    if (!m_pDb || !table)
        return columns;
    const std::string sql = "PRAGMA table_info(" + QuoteIdentifier(table) + ");";
    sqlite3_stmt* stmt = DaoStatement::Prepare(m_pDb, sql.c_str(), nullptr);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        DaoColumn column;
        column.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const unsigned char* type = sqlite3_column_text(stmt, 2);
        column.type = type ? reinterpret_cast<const char*>(type) : "";
        column.primaryKey = sqlite3_column_int(stmt, 5) != 0;
        columns.push_back(std::move(column));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        ThrowLast("reading the columns of a table");
    return columns;
}

void CDaoDatabase::CreateFunction(const char* name, int argCount, DaoScalarFunction function)
{
    if (!m_pDb)
        throw CDaoException(SQLITE_MISUSE, "no database is open");
    if (!function)
        throw CDaoException(SQLITE_MISUSE, "no function given");
    // The engine takes the copy over at once, also when it refuses the function.
    auto* owned = new DaoScalarFunction(std::move(function));
    const int rc = sqlite3_create_function_v2(m_pDb, name, argCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC, owned,
                                              CallFunction, nullptr, nullptr, DestroyFunction);
    if (rc != SQLITE_OK)
        DaoStatement::ThrowEngine(m_pDb, rc, "registering a function");
}

bool CDaoDatabase::HasColumn(const char* table, const char* column) const
{
    for (const DaoColumn& c : GetColumns(table)) {
        if (SameNameIgnoringCase(c.name, column))
            return true;
    }
    return false;
}

void CDaoDatabase::CompactDatabase(const QString& src, const QString& dst, const QByteArray& key)
{
    if (QFileInfo::exists(dst) || QFileInfo(dst).isSymLink())
        throw CDaoException(SQLITE_CANTOPEN, "the compaction target " + dst.toStdString() + " already exists");
    CDaoDatabase source;
    // An attached file is opened with the flags of the main one, and the copy must be created.
    source.OpenExisting(src, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // Without a KEY clause the attached file takes the key of the open database, so the
        // copy is encrypted the same way and the password never appears in statement text.
        const DaoParams target{{QStringLiteral(":target"), dst}};
        StepAll(source.m_pDb, "ATTACH DATABASE :target AS compacted;", &target);
        // The copy is a scratch file until it is flushed and renamed into place, so it needs
        // no journal of its own.
        StepAll(source.m_pDb, "PRAGMA compacted.journal_mode = OFF;", nullptr);
        StepAll(source.m_pDb, "PRAGMA compacted.synchronous = OFF;", nullptr);
        StepAll(source.m_pDb, "SELECT sqlcipher_export('compacted');", nullptr);
        StepAll(source.m_pDb, "DETACH DATABASE compacted;", nullptr);
        source.Close();
        // Prove that the copy opens with the key before anyone relies on it.
        CDaoDatabase check;
        check.Open(dst, key);
    } catch (...) {
        source.Close();
        QFile::remove(dst);
        throw;
    }
}

QByteArray CDaoDatabase::FileKey(const QString& path, const QByteArray& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CDaoException(SQLITE_CANTOPEN, "cannot read the database file " + path.toStdString());
    const QByteArray salt = file.read(kSaltBytes);
    if (salt.size() != kSaltBytes)
        throw CDaoException(SQLITE_NOTADB, "the database file " + path.toStdString() + " is too short to be one");
    QByteArray key = DeriveKey(password, salt);
    const QByteArray raw = "x'" + key.toHex() + salt.toHex() + "'";
    key.fill('\0');
    return raw;
}

void CDaoDatabase::FlushFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw CDaoException(0, "cannot open " + path.toStdString() + " to flush it: " + std::strerror(error), error);
    }
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw CDaoException(0, "cannot flush " + path.toStdString() + ": " + std::strerror(err), err);
}
