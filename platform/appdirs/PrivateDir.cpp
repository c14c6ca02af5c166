#include "PrivateDir.h"

#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool Fail(QString* reason, int error)
{
    if (reason)
        *reason = SystemReason(error);
    return false;
}

} // namespace

bool IsPrivateDir(const QString& dir)
{
    struct stat st;
    return !dir.isEmpty() && ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool CreatePrivateDir(const QString& dir, QString* reason)
{
    if (dir.isEmpty())
        return Fail(reason, ENOENT);
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return Fail(reason, errno);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return Fail(reason, errno);
    // A link or a file of that name is no folder of ours; neither is another account's folder.
    if (!S_ISDIR(st.st_mode))
        return Fail(reason, ENOTDIR);
    if (st.st_uid != ::geteuid())
        return Fail(reason, EPERM);
    return (st.st_mode & 07777) == 0700 || ::chmod(name.constData(), 0700) == 0 || Fail(reason, errno);
}

bool MakeDirPath(const QString& path, QString& failed, QString& reason)
{
    const QString clean = QDir::cleanPath(path);
    // Shallowest first, so that the folder named is the first one missing.
    for (qsizetype i = 1; i <= clean.size(); i++) {
        if (i < clean.size() && clean.at(i) != QLatin1Char('/'))
            continue;
        const QString folder = clean.left(i);
        const QByteArray name = QFile::encodeName(folder);
        struct stat st;
        if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        if (::mkdir(name.constData(), 0777) == 0)
            continue;
        const int error = errno;
        // Made by someone else in the meantime is made all the same.
        if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        failed = folder;
        return Fail(&reason, error == EEXIST ? ENOTDIR : error);
    }
    return true;
}
