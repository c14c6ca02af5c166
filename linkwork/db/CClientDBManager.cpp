#include "CClientDBManager.h"

#include "CDBSearch.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CppSQLite3Query.h"
#include "DBSchema.h"
#include "DaoSettings.h"
#include "SystemReason.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CDaoDatabase CClientDBManager::m_DB;
QString CClientDBManager::m_strDBPath;
std::recursive_mutex CClientDBManager::m_Mutex;
bool CClientDBManager::m_transactionHeld = false;
CDaoException CClientDBManager::m_lastError(0, std::string());
QString CClientDBManager::m_strUnmadeFolder;

namespace {

const char* const kUserSubFolders[] = {
    "Fax/Receive", "Fax/Send", "Record/Receive", "Record/Send", "Badges", "Covers", "Footers",
};

// Why the folder cannot be made: the system's error for the first missing level of it, which is
// made again to ask (a level made meanwhile by someone else is passed over); 0 when it is there.
int FolderError(const QString& folder)
{
    const QStringList levels = QDir::cleanPath(folder).split(QLatin1Char('/'));
    QString walk;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        walk += (i > 0 ? QStringLiteral("/") : QString()) + levels[i];
        if (walk.isEmpty() || QFileInfo::exists(walk))
            continue;
        if (::mkdir(QFile::encodeName(walk).constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool RenameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Earlier builds compacted by renaming the file to "<file>_" and copying it back. When that
// stopped half-way, the "_" file holds the user's data and the file beside it is at most an
// unfinished copy of it: the "_" file is put back, and the copy is kept aside, not deleted.
void RecoverSetAsideFile(const QString& path)
{
    const QString setAside = path + QLatin1Char('_');
    if (!QFileInfo::exists(setAside))
        return;
    if (QFileInfo::exists(path)) {
        const QString unfinished = path + QStringLiteral(".unfinished");
        QFile::remove(unfinished);
        if (!RenameFile(path, unfinished)) {
            const int error = errno;
            throw CDaoException(0, "cannot set aside the unfinished copy " + path.toStdString() + ": " + std::strerror(error),
                                error);
        }
    }
    if (!RenameFile(setAside, path)) {
        const int error = errno;
        throw CDaoException(0, "cannot recover " + setAside.toStdString() + ": " + std::strerror(error), error);
    }
    SyncFolder(QFileInfo(path).absolutePath());
    qWarning("Recovered the database %s from an interrupted compaction", qUtf8Printable(path));
}

// How a compaction ended.
enum class Compaction
{
    Done,    // the compact copy, prepared, took the file's place
    Skipped, // reported; the file is as it was
    Refused, // the copy could not be prepared; the file is as it was
};

// Compacts the file by writing a compact copy beside it and renaming the copy over it once it
// is complete and on disk. At every moment the file is either the old one or the new one, both
// whole, so a failure or a crash at any step loses nothing; a copy left by a crash is simply
// made again. A failed compaction is reported and the file is used as it is. prepare(copy) runs
// on the finished copy before it is flushed: changes made to a copy that nothing relies on yet
// need no flush of their own, the copy is flushed once, whole.
Compaction CompactFile(const QString& path, const QByteArray& key, const std::function<bool(const QString&)>& prepare)
{
    const QString copy = path + QStringLiteral(".compact");
    QFile::remove(copy); // an unfinished copy of an earlier attempt
    try {
        CDaoDatabase::CompactDatabase(path, copy, key);
        if (!prepare(copy)) {
            QFile::remove(copy);
            return Compaction::Refused;
        }
        CDaoDatabase::FlushFile(copy);
    } catch (const CDaoException& e) {
        qWarning("Compaction of %s skipped: %s", qUtf8Printable(path), e.what());
        QFile::remove(copy);
        return Compaction::Skipped;
    }
    QFile::setPermissions(copy, QFileInfo(path).permissions()); // the copy takes the file's place
    // A journal beside the file would belong to the old file and must not be played into the
    // new one; the engine removes it on close, so one that is still there means another user.
    if (QFileInfo::exists(path + QStringLiteral("-journal")) || !RenameFile(copy, path)) {
        qWarning("Compaction of %s not applied: the file is in use", qUtf8Printable(path));
        QFile::remove(copy);
        return Compaction::Skipped;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return Compaction::Done;
}

} // namespace

CClientDBManager::~CClientDBManager()
{
    Disconnect();
}

QString CClientDBManager::GetDBPath(const QString& loginId)
{
    UserInfo_s user;
    user.LoginID = loginId;
    const QString userDir = GetUserDir(user);
    if (userDir.isEmpty())
        return QString();
    for (const char* sub : kUserSubFolders) {
        QString folder = userDir + QLatin1String(sub);
        CreateDirs(folder);
    }
    if (!QFileInfo(userDir).isDir())
        return QString();
    return userDir + QStringLiteral("user.kq");
}

bool CClientDBManager::ConnectDB(const QString& loginId)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_DB.Close();
    if (loginId.isEmpty())
        return false;
    m_strUnmadeFolder.clear();
    UserInfo_s user;
    user.LoginID = loginId;
    if (GetUserDir(user).isEmpty()) {
        qWarning("Refused to open a database for a log-on id that cannot name a user folder");
        NoteRefusal(CDaoException(0, "no user folder can be named for the log-on id " + loginId.toStdString()));
        return false;
    }
    const QString path = GetDBPath(loginId);
    if (path.isEmpty()) {
        // The id is sound: the folder is what the system refused (a data folder closed to writing,
        // a full disk, a file in its way), and that is what the user is told.
        const QString folder = QDir::cleanPath(GetUserDir(user));
        const int found = FolderError(folder);
        const int error = found ? found : EIO;
        const std::string reason = std::strerror(error);
        qWarning("The user folder %s cannot be made: %s", qUtf8Printable(folder), reason.c_str());
        m_strUnmadeFolder = folder;
        NoteRefusal(CDaoException(0, "cannot make the user folder " + folder.toStdString() + ": " + reason, error));
        return false;
    }
    m_strDBPath = path;
    const QByteArray key = DaoSettings::DatabasePassword();
    bool schemaUpdated = false;
    try {
        RecoverSetAsideFile(path);
        if (QFileInfo(path).size() > 0) {
            // The key is derived from the password once per log-on (the derivation is made
            // slow on purpose) and then keys the file, its compact copy and the check of it.
            const QByteArray fileKey = CDaoDatabase::FileKey(path, key);
            const Compaction compaction = CompactFile(path, fileKey, [&](const QString& copy) {
                // The schema of this build is made in the copy, before it takes the file's place.
                // Until then the copy is scratch: the transaction's journal stays in memory (a
                // crash leaves no journal that could be played into a later copy) and nothing is
                // flushed before the whole copy is.
                m_DB.Open(copy, fileKey);
                SetUpConnection();
                m_DB.Execute("PRAGMA journal_mode = MEMORY;");
                m_DB.Execute("PRAGMA synchronous = OFF;");
                const bool updated = UpdateSchema();
                m_DB.Close();
                return updated;
            });
            if (compaction == Compaction::Refused)
                return false;
            schemaUpdated = compaction == Compaction::Done;
            m_DB.Open(path, fileKey);
        } else {
            m_DB.Create(path, key); // no file, or an empty one from an interrupted creation
        }
        SetUpConnection();
    } catch (const CDaoException& e) {
        ReportEngineError("CClientDBManager::ConnectDB", e);
        m_DB.Close();
        return false;
    }
    return schemaUpdated || UpdateSchema();
}

void CClientDBManager::SetUpConnection()
{
    CDBSearch::RegisterFunctions(m_DB);
    // Every page read is decrypted; a cache that holds a large folder's pages (64 MiB) keeps
    // listing it again from decrypting the file again.
    m_DB.Execute("PRAGMA cache_size = -65536;");
}

bool CClientDBManager::UpdateSchema()
{
    // The migrations run first, so that a table class that writes rows while it is set up (the
    // system folders, the preferences row) finds the columns of this build in a file of an
    // older one. A table that is missing is skipped by them and then made whole.
    // All of it is one transaction: the file goes from one whole schema to the next, and the
    // rows written on the way (the system folders) cost one flush to the disk, not one each.
    // A table that cannot be made fails the connect: the file is left as it was before it.
    try {
        m_DB.BeginTrans();
        DBSchema::RunMigrations(m_DB);
        for (const DBTableStep& step : DBSchema::TableCreationOrder())
            if (!step.create(QString::fromLatin1(step.table)))
                // The table class has reported the engine's refusal; it stays the reason told.
                throw CDaoException(m_lastError.m_nRetCode,
                                    std::string("cannot create the table ") + step.table + ": " + m_lastError.what(),
                                    m_lastError.m_nSystemError);
        m_DB.CommitTrans();
    } catch (const CDaoException& e) {
        ReportEngineError("CClientDBManager::ConnectDB (schema)", e);
        try {
            m_DB.Rollback();
        } catch (const CDaoException&) {
            // the engine has already rolled back
        }
        m_DB.Close();
        return false;
    }
    return true;
}

void CClientDBManager::Disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_DB.Close();
}

bool CClientDBManager::IsTabExist(const char* table)
{
    return m_DB.IsOpen() && m_DB.HasTable(table);
}

bool CClientDBManager::IsTabItemExist(const char* table, const char* column)
{
    if (!IsTabExist(table))
        return false;
    try {
        return m_DB.HasColumn(table, column);
    } catch (const CDaoException& e) {
        // Unsure: answer "present", so that nothing is added twice.
        ReportEngineError("CClientDBManager::IsTabItemExist", e);
        return true;
    }
}

void CClientDBManager::Lock()
{
    m_Mutex.lock();
}

void CClientDBManager::UnLock()
{
    m_Mutex.unlock();
}

bool CClientDBManager::MayChange()
{
    if (!m_DB.IsOpen()) {
        NoteRefusal(CDaoException(0, "no database is open"));
        return false;
    }
    // The engine ends a transaction itself when a change in it meets a full disk or fails to read or
    // write; a change after that would be stored at once, outside it, while the ones before it are gone.
    return !m_transactionHeld || m_DB.InTransaction();
}

bool CClientDBManager::Execute(const char* sql)
{
    if (!MayChange())
        return false;
    m_DB.Execute(sql);
    return true;
}

bool CClientDBManager::Execute(const char* sql, const DaoParams& params)
{
    if (!MayChange())
        return false;
    m_DB.Execute(sql, params);
    return true;
}

int CClientDBManager::ExecScalar(const char* sql)
{
    if (!m_DB.IsOpen())
        return -1;
    CppSQLite3Query query(&m_DB);
    query.Open(sql);
    if (query.IsEOF())
        return -1;
    return query.GetIntField(0);
}

bool CClientDBManager::CreateTableIfMissing(const QString& table, const char* createSql)
{
    const QByteArray name = table.toUtf8();
    return Guard(name.constData(), false, [&] {
        if (!IsTabExist(name.constData()))
            Execute(createSql);
        return true;
    });
}

void CClientDBManager::ReportEngineError(const char* where, const CDaoException& e)
{
    // Engine messages name files and objects; the password never reaches them.
    qWarning("%s: database error %d: %s", where, e.m_nRetCode, e.what());
    NoteRefusal(e);
}

void CClientDBManager::NoteRefusal(const CDaoException& e)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_lastError = e;
}

QString CClientDBManager::LastErrorText()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return DatabaseReason(m_lastError.m_nRetCode, m_lastError.m_nSystemError);
}

QString CClientDBManager::UnmadeUserFolder(QString* reason)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (reason && !m_strUnmadeFolder.isEmpty())
        *reason = SystemReason(m_lastError.m_nSystemError);
    return m_strUnmadeFolder;
}

bool CClientDBManager::LastErrorIsNoSpace()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // SQLITE_FULL is the engine's "no room" for a write; the system's own words for it come with
    // a failed input or output: the disk full (ENOSPC), the user's quota spent (EDQUOT), or the
    // file not allowed to grow any more (EFBIG).
    constexpr int kEngineFull = 13;
    const int system = m_lastError.m_nSystemError;
    return (m_lastError.m_nRetCode & 0xFF) == kEngineFull || system == ENOSPC || system == EDQUOT || system == EFBIG;
}
