#include "CHeldFolder.h"

#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Attempts before giving up on a new name: each is lost only to a cleaner that took the folder
// between its making and its locking.
constexpr int kAttempts = 100;

// An open descriptor of the real folder at path (no link followed), or -1.
int OpenFolder(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

CHeldFolder::~CHeldFolder()
{
    Release();
}

bool CHeldFolder::Create(const QString& parent, const QString& prefix, QString* reason)
{
    Release();
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        QByteArray name = QFile::encodeName(parent + QLatin1Char('/') + prefix) + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            if (reason)
                *reason = SystemReason(errno);
            return false;
        }
        const int fd = OpenFolder(name);
        if (fd < 0)
            continue;
        // Held, and still the folder of that name: a cleaner that locked it first removes it, and
        // its lock may end before this one is asked for.
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            m_fd = fd;
            m_strPath = QFile::decodeName(name);
            return true;
        }
        ::close(fd);
    }
    if (reason)
        *reason = SystemReason(EAGAIN);
    return false;
}

void CHeldFolder::Remove()
{
    // Removed while still held, so that no cleaner takes it half removed.
    if (!m_strPath.isEmpty())
        QDir(m_strPath).removeRecursively();
    Release();
}

void CHeldFolder::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_strPath.clear();
}

void CHeldFolder::RemoveUnheld(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (!info.isDir() || info.isSymLink()) {
            QFile::remove(path);
            continue;
        }
        const int fd = OpenFolder(QFile::encodeName(path));
        if (fd < 0)
            continue;
        // A folder another process holds is in use; taken here, it is removed under this lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd);
    }
    dir.rmdir(dir.absolutePath());
}
