#include "ShellFiles.h"

#include "AppDirs.h"
#include "CommonFiles.h"
#include "CommonPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString GetLanguagesDir()
{
    return GetModuleDir() + QStringLiteral("/Languages/");
}

QString GetPrivateTempDir()
{
    const QString data = AppDirs::dataDir();
    if (data.isEmpty() || !QDir().mkpath(data))
        return QString();
    const QString dir = data + QStringLiteral("/Temp");
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    if ((st.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return QString();
    return dir;
}

QString GetFaxPicDir()
{
    const QString temp = GetPrivateTempDir();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("/FaxPic/");
}

QString CreateTimeStampFile(const QString& extension)
{
    const QString dir = GetPrivateTempDir();
    if (dir.isEmpty())
        return QString();
    // Names repeat only within one second; a few hundred draws outlast any burst of callers.
    for (int attempt = 0; attempt < 500; attempt++) {
        const QString path = dir + QLatin1Char('/') + GetTimeFileName() + extension;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

void RemoveTempFiles()
{
    const QString dir = GetPrivateTempDir();
    if (!dir.isEmpty())
        QDir(dir).removeRecursively();
}

bool MoveFileData(const QString& target, const QString& source)
{
    if (IsSameFile(target, source))
        return true;
    return ReplaceFileData(target, source) && QFile::remove(source);
}

void ListFolderFiles(const QString& folder, QStringList& files, const QString& pattern, bool recurse)
{
    if (folder.isEmpty())
        return;
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    const QStringList names = QDir(base).entryList({filter}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                                 | QDir::System,
                                                   QDir::Name);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    for (const QString& name : names) {
        const QString path = prefix + name;
        const QFileInfo info(path);
        if (recurse && info.isDir() && !info.isSymLink())
            ListFolderFiles(path, files, pattern, recurse);
        else
            files.append(path);
    }
}

QString StripExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.left(dot);
}

bool GetCurrentAccountName(QString& name, QString& domain)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    name = QString::fromLocal8Bit(found->pw_name);
    // A local account belongs to its machine, as the machine's name stands for the domain of a
    // local account elsewhere.
    domain = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    return true;
}
