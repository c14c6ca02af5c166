/*
 * Checks the file helpers against a real disk: splitting paths, testing for existence, making
 * folders, copying, replacing and naming files. Tests that need files write them with writeAll,
 * call the helper and compare the result through readAll, so a check covers the bytes on disk as
 * well as the returned bool. These files sit in a QTemporaryDir that goes away with the test. The
 * folder test instead works under TOVIFAX_HOME, which has to name a writable folder before the
 * run. The copy tests also look at what a failure leaves behind: the old target and no stray
 * files.
 */
#include "CommonFiles.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one; with an empty result
// for both, a check for an empty copy would pass when no copy was made.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates, so earlier content is gone. The QFile is closed on return, which flushes
// its buffer before the helper under test opens the same path.
bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

TEST(CommonFiles, FileNameAndExtension)
{
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
    };
    // The name starts after the last slash or backslash, while the extension is whatever follows
    // the last dot of the whole path. That is why "/dir.old/file" gives "old/file": the dot in the
    // folder name counts when the file name has none.
    const Case cases[] = {
        {"C:\\dir\\a.tif", "a.tif", "tif"},
        {"/dir/a.tif", "a.tif", "tif"},
        {"a.tif", "a.tif", "tif"},
        {"/dir.old/file", "file", "old/file"},
        {"C:\\dir.old\\file", "file", "old\\file"},
        {"/dir/file.", "file.", ""},
        {"/dir/file", "file", ""},
        {"/dir/", "", ""},
        {"", "", ""},
        {"x.tar.gz", "x.tar.gz", "gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileName(c.path), c.name);
        EXPECT_EQ(GetFileExt(c.path), c.ext);
    }
}

TEST(CommonFiles, IsPathExist)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(writeAll(tmp.path() + "/f.txt", "x"));
    // The link points at "gone", which does not exist. IsPathExist is expected to find it anyway,
    // so it has to look at the link itself and not follow it to its target.
    ASSERT_TRUE(QFile::link(tmp.path() + "/gone", tmp.path() + "/dangling"));
    struct Case {
        QString path;
        bool exists;
    };
    const Case cases[] = {
        {"", false},
        {"/", true},
        {tmp.path(), true},
        {tmp.path() + "/", false}, // a folder with a separator at the end is not found
        {tmp.path() + "/f.txt", true},
        {tmp.path() + "/none", false},
        {tmp.path() + "/dangling", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathExist(c.path), c.exists) << c.path.toStdString();
}

TEST(CommonFiles, CreateDirsMakesTheMissingFoldersAndReportsTheDeepest)
{
    // TOVIFAX_HOME must not yet hold x/y/z or rel/a: CreateDirs returns true for a folder it makes
    // and false for one that is there already, so leftovers from an earlier run would fail the
    // test.
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    ASSERT_TRUE(QDir().mkpath(home + "/x"));
    QString path = home + "\\x\\y\\z";
    EXPECT_TRUE(CreateDirs(path));
    EXPECT_EQ(path, home + "/x/y/z"); // the caller's text now has forward slashes
    EXPECT_TRUE(QFileInfo(home + "/x/y/z").isDir());

    // Nothing is left to make here, so the result is false although the folder exists. A caller
    // cannot read false as "folder missing".
    EXPECT_FALSE(CreateDirs(path));
    QString withSlash = home + "/x/y/z/";
    EXPECT_FALSE(CreateDirs(withSlash));
    QString empty;
    EXPECT_FALSE(CreateDirs(empty));

    QString relative = QStringLiteral("rel/a");
    const QString cwd = QDir::currentPath();
    // A relative path is resolved against the current folder, which belongs to the whole process;
    // it is put back below so that later tests do not run inside TOVIFAX_HOME.
    ASSERT_TRUE(QDir::setCurrent(home));
    EXPECT_TRUE(CreateDirs(relative));
    EXPECT_TRUE(QFileInfo(home + "/rel/a").isDir());
    QDir::setCurrent(cwd);

    // A plain file stands where a parent folder is needed, so "sub" cannot be made below it.
    ASSERT_TRUE(writeAll(home + "/plain", "x"));
    QString underFile = home + "/plain/sub";
    EXPECT_FALSE(CreateDirs(underFile));
}

TEST(CommonFiles, CopyFileData)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString source = tmp.path() + "/source.bin";
    // 1500 bytes are two reads of 512 and one of 476. The cast to char wraps, so zero bytes turn
    // up in the middle (at i = 256, for one), and a copy that took the data for text would stop
    // short.
    QByteArray data;
    for (int i = 0; i < 1500; i++) // several 512-byte reads and a short last one
        data.append(char(i * 7));
    ASSERT_TRUE(writeAll(source, data));
    const QString target = tmp.path() + "/target.bin";
    ASSERT_TRUE(writeAll(target, QByteArray(5000, 'z')));

    EXPECT_TRUE(CopyFileData(target, source));
    EXPECT_EQ(readAll(target), data); // truncated, not overlaid

    // An empty source still has to produce a target file; readAll would give its marker if
    // "empty2" had not been created.
    const QString empty = tmp.path() + "/empty";
    ASSERT_TRUE(writeAll(empty, QByteArray()));
    EXPECT_TRUE(CopyFileData(tmp.path() + "/empty2", empty));
    EXPECT_EQ(readAll(tmp.path() + "/empty2"), QByteArray());

    EXPECT_FALSE(CopyFileData(QString(), source));
    EXPECT_FALSE(CopyFileData(target, QString()));
    // With a missing source the copy must fail without leaving a new, empty target behind.
    EXPECT_FALSE(CopyFileData(tmp.path() + "/t2", tmp.path() + "/missing"));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/t2"));
    EXPECT_FALSE(CopyFileData(tmp.path() + "/no/such/dir/t", source));

    // Copying a file onto itself must not empty it.
    EXPECT_TRUE(CopyFileData(source, tmp.path() + "/../" + QFileInfo(tmp.path()).fileName() + "/source.bin"));
    // The second path above leaves the folder through ".." and enters it again, so it names the
    // same file with a different text. Comparing the two strings would miss this, and opening the
    // target for writing would then truncate the source before it is read.
    EXPECT_EQ(readAll(source), data);
}

TEST(CommonFiles, CopyFileDataReportsAFailedWrite)
{
    // On Linux /dev/full opens normally and refuses writes as if the disk had no space left, so
    // the failure comes from writing and not from opening.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(writeAll(tmp.path() + "/s", QByteArray(4096, 'a')));
    EXPECT_FALSE(CopyFileData("/dev/full", tmp.path() + "/s"));
}

TEST(CommonFiles, TimeFileNameFormatAndRange)
{
    const QRegularExpression shape(QStringLiteral("^(\\d{14})--(\\d+)$"));
    QSet<QString> names;
    for (int i = 0; i < 200; i++) {
        // The clock is read on both sides of the call because the second may change in between.
        // The fixed-width digits, from year down to second, make comparing the strings the same as
        // comparing the times.
        const QString before = QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
        const QString name = GetTimeFileName();
        const QString after = QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
        const QRegularExpressionMatch m = shape.match(name);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        EXPECT_GE(m.captured(1), before);
        EXPECT_LE(m.captured(1), after);
        const int n = m.captured(2).toInt();
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 32767);
        // Repeats are allowed, since the number may fall on the same value twice; more than 100
        // different ones in 200 calls is enough.
        names.insert(m.captured(2));
    }
    // The numbers are not one fixed sequence stuck on a value.
    EXPECT_GT(names.size(), 100);
}

TEST(CommonFiles, IsPlainFileNameTakesOnePathComponentOnly)
{
    // Three dots are an ordinary name, unlike "." and "..", which stand for folders. The backslash
    // is refused below as a separator, although Linux allows it in a name.
    for (const char* good : {"seal.png", "a", "...", "中文.tif", ".hidden", "a b"})
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs", "dir/"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
    // The zero character is added as a QChar because a C string literal would end at it.
    EXPECT_FALSE(IsPlainFileName(QString(QChar(0)) + "x"));
    EXPECT_TRUE(IsPlainFileName(QString(255, 'a')));
    EXPECT_FALSE(IsPlainFileName(QString(256, 'a')));
}

// ReplaceFileData leaves the source where it was and no ".part" file beside the target, whether it
// succeeds or fails. After the failed call the target must still hold the content of the last good
// one.
TEST(CommonFiles, ReplaceFileDataPutsAWholeCopyInPlaceOrLeavesTheOldOne)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString source = tmp.path() + "/new.bin";
    const QString target = tmp.path() + "/stored.bin";
    ASSERT_TRUE(writeAll(source, "new content"));
    ASSERT_TRUE(writeAll(target, "old content that is longer"));
    EXPECT_TRUE(ReplaceFileData(target, source));
    EXPECT_EQ(readAll(target), QByteArray("new content"));
    EXPECT_EQ(readAll(source), QByteArray("new content"));
    EXPECT_FALSE(QFile::exists(target + ".part"));

    EXPECT_FALSE(ReplaceFileData(target, tmp.path() + "/missing"));
    EXPECT_EQ(readAll(target), QByteArray("new content"));
    EXPECT_FALSE(QFile::exists(target + ".part"));
    EXPECT_FALSE(ReplaceFileData(QString(), source));
    EXPECT_FALSE(ReplaceFileData(tmp.path() + "/no/such/dir/t", source));
}

// A copy small enough to stay in the writer's buffer is refused by a full disk only when it is
// flushed: the copy fails with the reason, and the file it would have replaced (a synchronised
// cover page, a stored fax) stays whole.
TEST(CommonFiles, ACopyTheDiskRefusesAtItsLastFlushLeavesTheOldFileWhole)
{
    using Copy = bool (*)(const QString&, const QString&, QString*);
    // Both functions go through one pointer type so that the same steps test them. A default
    // argument does not carry over to a function pointer, so the reason has to be passed
    // explicitly here.
    const std::pair<const char*, Copy> copies[] = {{"CopyFileData", &CopyFileData},
                                                   {"ReplaceFileData", &ReplaceFileData}};
    for (const auto& [name, copy] : copies) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString source = tmp.path() + "/received.tif";
        const QString target = tmp.path() + "/demo-cover.tif";
        // Both files are larger than the 3000 set below, so they have to be written before the
        // limit starts. The new content, 4400 bytes, is the larger one, so it cannot fit under the
        // limit either.
        const QByteArray old(4272, 'o');
        ASSERT_TRUE(writeAll(source, QByteArray(4400, 'n')));
        ASSERT_TRUE(writeAll(target, old));
        QString reason;
        // Starts as true so that the check for false can pass only through the result of the copy.
        bool copied = true;
        {
            // The limit object lives for this block alone, so the checks after it run once it has
            // been destroyed.
            FileSizeLimit limit(3000);
            ASSERT_TRUE(limit.Active());
            copied = copy(target, source, &reason);
        }
        EXPECT_FALSE(copied) << name;
        EXPECT_EQ(readAll(target), old) << name;
        EXPECT_EQ(reason, QStringLiteral("文件过大")) << name;
        // The full listing shows that the failed copy left no partial file under some other name.
        // entryList sorts by name, hence this order.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"demo-cover.tif", "received.tif"})) << name;
    }
}
