#include "UpdatePackages.h"

#include "CommonPaths.h"
#include "PrivateDir.h"
#include "SystemReason.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdatePackages {

bool IsPackageName(const QString& fileName)
{
    static const QRegularExpression name(QStringLiteral("^\\d{14}--\\d{1,6}\\.(zip|exe)$"));
    return name.match(fileName).hasMatch();
}

int CreateHeld(const QString& extension, QString& path, QString* reason)
{
    const QString folder = GetDataDir();
    QString why;
    if (!MakeDirPath(folder, path, why)) {
        if (reason)
            *reason = why;
        return -1;
    }
    for (int attempt = 0; attempt < 100; attempt++) {
        path = folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("--")
            + QString::number(QRandomGenerator::global()->bounded(1000000)) + extension;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            if (reason)
                *reason = SystemReason(errno);
            return -1;
        }
        // Held, and still the file of that name (not one a cleaning start removed in between).
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    // Every name drawn was taken, or went to a cleaning start before it could be held.
    if (reason)
        *reason = SystemReason(EEXIST);
    return -1;
}

void RemoveLeftPackages()
{
    const QDir folder(GetDataDir());
    for (const QString& name : folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        if (!IsPackageName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A package being received or applied is held by its Freshen.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace UpdatePackages
