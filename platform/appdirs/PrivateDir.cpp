#include "PrivateDir.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

bool IsPrivateDir(const QString& dir)
{
    struct stat st;
    return !dir.isEmpty() && ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool CreatePrivateDir(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(name.constData(), 0700) == 0;
}
