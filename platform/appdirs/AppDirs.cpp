/*
 * Picks the folders for program files and writable data, trying the environment variable, then the
 * program folder, then the user's data home. Each call works the answer out afresh, so a changed
 * environment or permission shows in the next result.
 */
#include "AppDirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace AppDirs {

namespace {

QString withoutTrailingSlash(QString path)
{
    // Stops at one character, so the root folder "/" does not become an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString programDir()
{
    // /proc/self/exe names the host executable even when this code runs inside libLinkwork.so.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (exe.isEmpty())
        return QString();
    return withoutTrailingSlash(QFileInfo(exe).absolutePath());
}

QString dataDir()
{
    return dataDirFor(programDir());
}

QString dataDirFor(const QString& programFolder)
{
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    // A relative value is resolved against the current directory, so the result depends on where
    // the process runs.
    if (!home.isEmpty())
        return withoutTrailingSlash(QDir::cleanPath(QDir(home).absolutePath()));

    if (!programFolder.isEmpty() && ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0)
        return withoutTrailingSlash(programFolder);

    QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    const QString data = withoutTrailingSlash(xdg) + QStringLiteral("/ToviFax");
    QDir().mkpath(data);
    return data;
}

} // namespace AppDirs
