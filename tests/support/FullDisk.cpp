/*
 * Mounts a size-limited tmpfs over a folder, then takes up its room and gives it back through a
 * filler file. EnterPrivateMounts() has to come first, so that the mount stays within the process.
 * The constructor copies the folder's files out, mounts, and copies them in again; Fill(),
 * TakeFiles() and Free() do nothing without the mount. Only ENOSPC counts as full, any other error
 * does not.
 */
#include "FullDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The text goes out in a single write, since the kernel accepts an id map only once and as a
// whole.
bool WriteProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    return written;
}

// Copies the files and folders below from into to, keeping their permissions.
bool CopyTree(const QString& from, const QString& to)
{
    // Hidden and System bring in dot files and broken links, which the iterator would otherwise
    // pass over.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // With from /a and to /t, the path /a/b/c becomes /t/b/c.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        // The iterator does not enter a link to a folder, so such a link is not treated as a
        // folder here either.
        if (info.isDir() && !info.isSymLink()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
        QFile::setPermissions(target, info.permissions());
    }
    return true;
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool EnterPrivateMounts()
{
    // Read before unshare: in a new user namespace without a map, these calls return the overflow
    // id instead.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        // Not root: a user namespace of its own, in which this user keeps its own id and may mount.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // An unprivileged process may write gid_map only after setgroups is denied. The result is
        // not checked, as a refusal shows in the gid_map write below.
        WriteProcFile("/proc/self/setgroups", "deny");
        // The fields are the id inside, the id outside and the length of the range: user 1000
        // writes "1000 1000 1".
        if (!WriteProcFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !WriteProcFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return false;
    }
    // Nothing mounted here is seen outside, nor lives beyond the process.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

FullDisk::FullDisk(const QString& folder, qint64 size, qint64 files)
    : m_folder(QDir(folder).absolutePath())
    , m_filler(m_folder + QStringLiteral("/.filler"))
{
    // The mount hides what the folder held, so a copy is kept here until the constructor ends.
    QTemporaryDir held;
    if (!held.isValid() || !CopyTree(m_folder, held.path())) {
        m_error = QStringLiteral("the folder's files cannot be set aside");
        return;
    }
    QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
    if (files > 0)
        options += ",nr_inodes=" + QByteArray::number(files);
    if (::mount("tovifax-fulldisk", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_error = QStringLiteral("tmpfs cannot be mounted over %1: %2").arg(m_folder, SystemText(errno));
        return;
    }
    // Set before the files are copied back, so the destructor unmounts even if they do not fit.
    // Mounted() is then true although Error() has a text.
    m_mounted = true;
    if (!CopyTree(held.path(), m_folder))
        m_error = QStringLiteral("the folder's files do not fit in %1 bytes").arg(size);
}

FullDisk::~FullDisk()
{
    // MNT_DETACH takes the mount out of the tree even while files in it are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool FullDisk::Fill()
{
    if (!m_mounted)
        return false;
    // O_APPEND lets a second Fill() after a partial Free() go on from the filler's present end.
    const int fd = ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return errno == ENOSPC;
    // Large pieces first, then ever smaller ones, down to the last byte the filesystem takes.
    std::vector<char> piece(1 << 20, 'f');
    bool refused = false;
    // Each length is written until it is refused, then halved, from 1 MiB down to 1 byte. A short
    // write counts as progress, and the next try meets the refusal.
    for (size_t length = piece.size(); length > 0; length /= 2) {
        for (;;) {
            const ssize_t written = ::write(fd, piece.data(), length);
            if (written > 0)
                continue;
            if (written < 0 && errno == EINTR)
                continue;
            refused = refused || (written < 0 && errno == ENOSPC);
            break;
        }
    }
    ::close(fd);
    return refused;
}

bool FullDisk::TakeFiles()
{
    if (!m_mounted)
        return false;
    // An empty file uses up an inode but no data block, and O_EXCL makes sure that each pass adds
    // a new one.
    for (int n = 0;; ++n) {
        const QByteArray name = QFile::encodeName(m_filler + QStringLiteral(".file%1").arg(n));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
}

void FullDisk::Free(qint64 bytes)
{
    if (!m_mounted)
        return;
    const QByteArray path = QFile::encodeName(m_filler);
    // Fill() makes the filler anew afterwards. The empty files of TakeFiles() stay.
    if (bytes < 0) {
        ::unlink(path.constData());
        return;
    }
    // A filler of 10000 bytes is cut to 6000 by Free(4000), and to 0 by anything from 10000 up.
    const qint64 held = QFileInfo(m_filler).size();
    ::truncate(path.constData(), static_cast<off_t>(qMax<qint64>(0, held - bytes)));
}

qint64 FullDisk::FreeBytes() const
{
    // Blocks open to unprivileged users times the block size: 10 blocks of 4096 give 40960.
    // Without the mount the figure is that of the filesystem the folder lies on.
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}
