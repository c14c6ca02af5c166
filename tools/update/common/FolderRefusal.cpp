#include "FolderRefusal.h"

#include "StringTable.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace FolderRefusal {

int WriteError(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return ENOENT;
    if (!info.isDir())
        return ENOTDIR;
    // The permission bits alone do not tell (a read-only mount, access lists, a full disk): try it,
    // with a file that has no name where the file system allows it, so that nothing is left behind
    // whatever happens next.
    const QByteArray native = QFile::encodeName(folder);
    int fd = ::open(native.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
        fd = ::mkstemp(probe.data());
        if (fd >= 0)
            ::unlink(probe.constData());
    }
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

Advice AdviceFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return kOtherAccount;
    case EROFS:
        return kRemount;
    case ENOSPC:
    case EDQUOT:
        return kFreeSpace;
    default:
        return kAskAdministrator;
    }
}

QString Text(const QString& format, const QString& folder, int error, const std::function<QString(unsigned int)>& lookup)
{
    return FillText(format, {QDir::toNativeSeparators(folder), SystemReason(error), lookup(AdviceFor(error))});
}

} // namespace FolderRefusal
