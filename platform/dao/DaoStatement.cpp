#include "DaoStatement.h"

#include "CDaoException.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace DaoStatement {

namespace {

// Why no new file can be made beside the database; 0 when one can. A statement that cannot make
// its journal there fails "unable to open": the engine tries the journal read-write, then
// read-only, and keeps the second try's error (no such file), not the first's (the disk full, a
// filesystem that needs room for a new file, the quota spent, a folder that may not be written).
// A file made in the same folder meets what the journal met.
int NewFileError(sqlite3* db)
{
    const char* database = sqlite3_db_filename(db, "main");
    if (!database || !*database)
        return 0;
    std::string probe = database;
    const size_t slash = probe.rfind('/');
    probe = (slash == std::string::npos ? std::string(".") : probe.substr(0, slash)) + "/.tovifax-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

} // namespace

void ThrowEngine(sqlite3* db, int code, const char* what)
{
    std::string message = what;
    message += ": ";
    message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The engine says "disk I/O error" for a file that may not grow (EFBIG) and for a full disk
    // met outside a plain write: the system's error tells which. Only a failed input or output
    // leaves one that belongs to this error.
    const int primary = code & 0xFF;
    int system = db && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)
        ? sqlite3_system_errno(db)
        : 0;
    if (db && primary == SQLITE_CANTOPEN && system == ENOENT) {
        if (const int made = NewFileError(db))
            system = made;
    }
    if (system != 0)
        message += std::string(" (") + std::strerror(system) + ")";
    throw CDaoException(code, message, system);
}

namespace {

bool OnlyBlanks(const char* tail)
{
    for (; tail && *tail; ++tail) {
        const char c = *tail;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';')
            return false;
    }
    return true;
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, const DaoParams& params)
{
    for (const auto& [rawName, value] : params) {
        QString name = rawName;
        if (!name.startsWith(u':') && !name.startsWith(u'@') && !name.startsWith(u'$'))
            name.prepend(u':');
        const int index = sqlite3_bind_parameter_index(stmt, name.toUtf8().constData());
        if (index == 0)
            throw CDaoException(SQLITE_RANGE, "no parameter " + name.toStdString() + " in the statement");
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt, index);
            } else {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        if (rc != SQLITE_OK)
            ThrowEngine(db, rc, "binding a parameter");
    }
}

} // namespace

sqlite3_stmt* Prepare(sqlite3* db, const char* sql, const DaoParams* params)
{
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql ? sql : "", -1, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        ThrowEngine(db, rc, "preparing a statement");
    }
    if (!stmt) // blanks or a comment only
        throw CDaoException(SQLITE_MISUSE, "empty statement");
    if (!OnlyBlanks(tail)) {
        sqlite3_finalize(stmt);
        throw CDaoException(SQLITE_MISUSE, "more than one statement in one call");
    }
    if (params) {
        try {
            Bind(db, stmt, *params);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
    }
    return stmt;
}

DaoFieldType FieldType(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return DaoFieldType::Integer;
    case SQLITE_FLOAT:
        return DaoFieldType::Float;
    case SQLITE_TEXT:
        return DaoFieldType::Text;
    case SQLITE_BLOB:
        return DaoFieldType::Blob;
    default:
        return DaoFieldType::Null;
    }
}

} // namespace DaoStatement
