/*
 * Gives the database tests their paths below the users directory, raw access to file bytes, and
 * the table names of the connection held by CClientDBManager.
 */
#include "DBTestUtil.h"

#include "CClientDBManager.h"
#include "CommonPaths.h"

#include <QFile>
#include <QProcess>

namespace DBTestUtil {

QString UserDir(const QString& loginId)
{
    return GetUsersDir() + loginId + QLatin1Char('/');
}

QString DBFile(const QString& loginId)
{
    return UserDir(loginId) + QStringLiteral("user.kq");
}

bool PlainShellCanRead(const QString& file)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // SQLite opens a file lazily, so a query is needed to make the shell read it.
    process.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM sqlite_master;")});
    process.waitForFinished(30000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QStringList OpenTables()
{
    QStringList names;
    for (const std::string& name : CClientDBManager::m_DB.GetTableNames())
        names << QString::fromStdString(name);
    names.sort();
    return names;
}

} // namespace DBTestUtil
