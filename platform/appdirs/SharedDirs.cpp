#include "SharedDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool Refused(const QString& folder, int error, QString* reason)
{
    if (reason)
        *reason = QStringLiteral("the folder %1 cannot be made: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

} // namespace

bool CreateSharedDirs(const QString& path, QString* reason, QStringList* made)
{
    // The missing folders, from the deepest one up to the first one that is there.
    QStringList missing;
    for (QString folder = QDir::cleanPath(path);;) {
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return Refused(folder, ENOTDIR, reason);
            break;
        }
        if (errno != ENOENT)
            return Refused(folder, errno, reason);
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0755) != 0) {
            // Made by another process in the meantime: it is there, as it is.
            struct stat st;
            if (errno == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            return Refused(folder, errno, reason);
        }
        if (made)
            made->append(folder);
        // The mask took its bits from the mode mkdir was given.
        if (::chmod(name.constData(), 0755) != 0)
            return Refused(folder, errno, reason);
    }
    return true;
}
