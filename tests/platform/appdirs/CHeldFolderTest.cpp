// Folders a running process holds inside a shared folder: whoever cleans the shared folder leaves
// them alone while their process lives, and removes them once it has ended, also by SIGKILL.
#include "CHeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Write(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("fax pages");
}

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Another process that holds folder as a held folder's owner does, until it is killed.
class Holder
{
public:
    explicit Holder(const QString& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray name = QFile::encodeName(folder);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe after fork: the child holds the folder and waits.
            const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char held = 'n';
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~Holder() { Kill(); }
    bool Held() const { return m_held; }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

TEST(CHeldFolder, MadeNewPrivateAndHeldUntilRemoved)
{
    QTemporaryDir shared;
    CHeldFolder first, second;
    ASSERT_TRUE(first.Create(shared.path(), QStringLiteral("Edit-")));
    ASSERT_TRUE(second.Create(shared.path(), QStringLiteral("Edit-")));
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_TRUE(QFileInfo(first.Path()).fileName().startsWith(QStringLiteral("Edit-")));
    EXPECT_EQ(QFileInfo(first.Path()).path(), shared.path());
    EXPECT_EQ(ModeOf(first.Path()), mode_t(0700));
    Write(first.Path() + QStringLiteral("/copy.tif"));

    const QString path = first.Path();
    first.Remove();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(first.Path().isEmpty());

    // Let go, a folder stays where it is, for the next cleaning.
    const QString kept = second.Path();
    second.Release();
    EXPECT_TRUE(QFileInfo(kept).isDir());

    CHeldFolder none;
    QString reason;
    EXPECT_FALSE(none.Create(shared.path() + QStringLiteral("/missing"), QStringLiteral("Edit-"), &reason));
    EXPECT_EQ(reason, QStringLiteral("没有那个文件或文件夹"));
    EXPECT_TRUE(none.Path().isEmpty());
}

// The cleaning of the shared folder, with the folders of this process and of another one held,
// and a folder of a process killed with SIGKILL.
TEST(CHeldFolder, CleaningLeavesWhatALiveProcessHoldsAndRemovesTheRest)
{
    QTemporaryDir home;
    const QString shared = home.path() + QStringLiteral("/Temp");
    ASSERT_TRUE(QDir().mkdir(shared));
    CHeldFolder own;
    ASSERT_TRUE(own.Create(shared, QStringLiteral("Edit-")));
    Write(own.Path() + QStringLiteral("/copy.tif"));

    const QString other = shared + QStringLiteral("/Edit-other");
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/inner")));
    Write(other + QStringLiteral("/copy.tif"));
    Holder holder(other);
    ASSERT_TRUE(holder.Held());

    // What nobody holds: a loose copy, a folder of the client's own, a link to a held folder.
    Write(shared + QStringLiteral("/loose.tif"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/FaxPic")));
    Write(shared + QStringLiteral("/FaxPic/page.tif"));
    ASSERT_TRUE(QFile::link(other, shared + QStringLiteral("/link")));

    CHeldFolder::RemoveUnheld(shared);
    EXPECT_TRUE(QFileInfo::exists(own.Path() + QStringLiteral("/copy.tif")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/copy.tif")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/inner")));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/loose.tif")));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/FaxPic")));
    EXPECT_FALSE(QFileInfo(shared + QStringLiteral("/link")).isSymLink());

    // A killed holder holds nothing: its folder goes at the next cleaning.
    holder.Kill();
    CHeldFolder::RemoveUnheld(shared);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(own.Path() + QStringLiteral("/copy.tif")));

    // Once nothing is held, the shared folder itself goes too.
    own.Release();
    CHeldFolder::RemoveUnheld(shared);
    EXPECT_FALSE(QFileInfo::exists(shared));
    CHeldFolder::RemoveUnheld(shared);
    CHeldFolder::RemoveUnheld(QString());
}

// Whoever else opens the folder (a cleaner, in this process or another) cannot take it.
TEST(CHeldFolder, HeldFolderCannotBeTakenByAnyoneElse)
{
    QTemporaryDir shared;
    CHeldFolder folder;
    ASSERT_TRUE(folder.Create(shared.path(), QStringLiteral("Edit-")));
    const int fd = ::open(QFile::encodeName(folder.Path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    folder.Release();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

} // namespace
