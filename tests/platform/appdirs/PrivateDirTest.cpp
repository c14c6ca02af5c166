// Folders only the process's own user may use: made with mode 0700, and never taken over when
// they are someone else's, a link or a file.
#include "PrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateDir, MadeForTheUserAloneOrSetSo)
{
    QTemporaryDir parent;
    const QString fresh = QDir(parent.path()).filePath(QStringLiteral("fresh"));
    ASSERT_TRUE(CreatePrivateDir(fresh));
    EXPECT_EQ(ModeOf(fresh), mode_t(0700));
    EXPECT_TRUE(IsPrivateDir(fresh));

    const QString open = QDir(parent.path()).filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_FALSE(IsPrivateDir(open));
    ASSERT_TRUE(CreatePrivateDir(open)) << "the user's own folder is closed to others";
    EXPECT_EQ(ModeOf(open), mode_t(0700));

    const QString link = QDir(parent.path()).filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fresh, link));
    EXPECT_FALSE(CreatePrivateDir(link));
    EXPECT_FALSE(IsPrivateDir(link));
    const QString file = QDir(parent.path()).filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_FALSE(CreatePrivateDir(file));
}

TEST(PrivateDir, SomeoneElsesFolderIsNeitherTakenNorChanged)
{
    QTemporaryDir parent;
    QString foreign;
    if (::geteuid() == 0) {
        // As the super-user, a folder given to another user, closed as a private one would be.
        foreign = QDir(parent.path()).filePath(QStringLiteral("theirs"));
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    } else {
        // Any other user finds such a folder in the super-user's home.
        foreign = QStringLiteral("/root");
        struct stat st;
        if (::lstat("/root", &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & 07777) != 0700)
            GTEST_SKIP() << "no folder of another user with mode 0700 here";
    }
    EXPECT_FALSE(IsPrivateDir(foreign));
    QString reason;
    EXPECT_FALSE(CreatePrivateDir(foreign, &reason));
    EXPECT_EQ(reason, QStringLiteral("不允许的操作"));
    EXPECT_EQ(ModeOf(foreign), mode_t(0700));
}

// What cannot be made is named with the system's reason: the first folder of the path that is
// missing and cannot be made, or that is a file.
TEST(PrivateDir, FolderPathNamesTheFolderThatCannotBeMade)
{
    QTemporaryDir parent;
    const QString deep = QDir(parent.path()).filePath(QStringLiteral("a/b/c"));
    QString failed, reason;
    ASSERT_TRUE(MakeDirPath(deep, failed, reason));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(MakeDirPath(deep + QLatin1Char('/'), failed, reason)) << "an existing path is made";

    const QString file = QDir(parent.path()).filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_FALSE(MakeDirPath(file + QStringLiteral("/Data/Temp"), failed, reason));
    EXPECT_EQ(failed, file);
    EXPECT_EQ(reason, QStringLiteral("不是文件夹"));

    reason.clear();
    EXPECT_FALSE(CreatePrivateDir(file, &reason));
    EXPECT_EQ(reason, QStringLiteral("不是文件夹"));
    EXPECT_FALSE(CreatePrivateDir(QDir(parent.path()).filePath(QStringLiteral("none/dir")), &reason));
    EXPECT_EQ(reason, QStringLiteral("没有那个文件或文件夹"));
}

} // namespace
