/*
 * Checks the folder, temporary-file, move, listing and account helpers against the real file
 * system under the folder that TOVIFAX_HOME names. Small local helpers write, read and stat files,
 * so that the checks look at what is on disk and not only at return values. The tests of temporary
 * files share one private folder: RemoveTempFiles empties and removes it, and GetPrivateTempDir
 * makes it again when asked. A test that blocks or holds that folder must therefore free it before
 * it ends.
 */
#include "CHeldFolder.h"
#include "CommonFiles.h"
#include "ShellFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With the variable unset this is empty, and paths such as Home() + "/move" would lie at the root
// of the file system.
QString Home()
{
    return qEnvironmentVariable("TOVIFAX_HOME");
}

// A failed ASSERT here ends only this helper, not the calling test. The file is closed on return,
// so the bytes can be read back at once.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The marker tells a file that cannot be opened from one that is empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Keeps the set-id and sticky bits too, so 02700 does not pass for 0700. A failed stat gives 0,
// which matches none of the expected modes.
mode_t Mode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(ShellFiles, Folders)
{
    EXPECT_TRUE(GetLanguagesDir().endsWith("/Languages/"));
    EXPECT_FALSE(GetLanguagesDir().startsWith(Home())) << "languages are read-only program files";
    EXPECT_EQ(GetPrivateTempDir(), Home() + "/Temp");
    // This folder ends in a slash while the private one does not; callers that join names must add
    // the slash only to the latter.
    EXPECT_EQ(GetFaxPicDir(), Home() + "/Temp/FaxPic/");
}

TEST(ShellFiles, PrivateTempFolderIsMadePrivate)
{
    // Starts without the folder, so that the first mode checked is the one it is created with.
    RemoveTempFiles();
    const QString dir = GetPrivateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(Mode(dir), 0700u);
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    EXPECT_EQ(GetPrivateTempDir(), dir);
    EXPECT_EQ(Mode(dir), 0700u) << "a folder opened up by someone is closed again";

    RemoveTempFiles();
    EXPECT_FALSE(QFileInfo::exists(dir));
    // A plain file now takes the folder's place; the helpers must answer with an empty path and
    // not fall back to another folder.
    Write(dir, "not a folder");
    EXPECT_EQ(GetPrivateTempDir(), "");
    EXPECT_EQ(CreateTimeStampFile(".tif"), "");
    EXPECT_EQ(GetFaxPicDir(), "");
    // Left in place, the file would keep later tests from getting their temporary folder.
    ASSERT_TRUE(QFile::remove(dir));
}

TEST(ShellFiles, TimeStampFilesAreNewPrivateAndNeverShared)
{
    const QRegularExpression name("^\\d{14}--\\d{1,5}\\.tif$");
    QSet<QString> made;
    // Far more names than one second's random draws keep apart without retrying.
    for (int i = 0; i < 400; i++) {
        const QString path = CreateTimeStampFile(".tif");
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.startsWith(GetPrivateTempDir() + "/"));
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch()) << path.toStdString();
        // The file already exists, empty and private, when its name is returned.
        EXPECT_EQ(Mode(path), 0600u);
        EXPECT_EQ(QFileInfo(path).size(), 0);
        made.insert(path);
    }
    // The set drops duplicates, so 400 entries mean that no name came twice.
    EXPECT_EQ(made.size(), 400);
    const QString bare = CreateTimeStampFile(QString());
    EXPECT_TRUE(QRegularExpression("/\\d{14}--\\d{1,5}$").match(bare).hasMatch()) << bare.toStdString();

    RemoveTempFiles();
    for (const QString& path : made)
        EXPECT_FALSE(QFileInfo::exists(path));
}

// The client empties its private folder at start and exit; a fax editor still open holds the
// folder of its working copy, and that copy stays until the editor lets it go.
TEST(ShellFiles, CleaningLeavesTheFolderAnOpenEditorHolds)
{
    const QString dir = GetPrivateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    CHeldFolder editor;
    ASSERT_TRUE(editor.Create(dir, "Edit-"));
    // The name has the form of the client's own time stamp files, so it is the held folder that
    // spares it, not the name.
    const QString copy = editor.Path() + "/20261217031500--7.tif";
    Write(copy, "edited fax pages");
    const QString view = CreateTimeStampFile(".tif");
    ASSERT_FALSE(view.isEmpty());

    RemoveTempFiles();
    EXPECT_EQ(Read(copy), "edited fax pages");
    EXPECT_FALSE(QFileInfo::exists(view)) << "the client's own copies go";

    // Only after the release may a cleaning take the working copy, and with it the whole private
    // folder.
    editor.Release();
    RemoveTempFiles();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST(ShellFiles, MoveFileData)
{
    const QString dir = Home() + "/move";
    ASSERT_TRUE(QDir().mkpath(dir));
    Write(dir + "/source", "fax pages");
    Write(dir + "/target", "old stored fax");
    EXPECT_TRUE(MoveFileData(dir + "/target", dir + "/source"));
    EXPECT_EQ(Read(dir + "/target"), "fax pages");
    EXPECT_FALSE(QFileInfo::exists(dir + "/source"));

    // The same file spelled differently: comparing the paths as text would miss it, and copying
    // then removing the source would lose the fax.
    EXPECT_TRUE(MoveFileData(dir + "/target", dir + "/../move/target")) << "onto itself";
    EXPECT_EQ(Read(dir + "/target"), "fax pages");

    // The missing source must be noticed before the target is emptied.
    EXPECT_FALSE(MoveFileData(dir + "/target", dir + "/missing"));
    EXPECT_EQ(Read(dir + "/target"), "fax pages");
    Write(dir + "/kept", "kept");
    EXPECT_FALSE(MoveFileData(dir + "/no/such/folder/t", dir + "/kept"));
    EXPECT_EQ(Read(dir + "/kept"), "kept") << "a failed copy keeps the source";
}

TEST(ShellFiles, ListFolderFiles)
{
    const QString dir = Home() + "/list";
    ASSERT_TRUE(QDir().mkpath(dir + "/sub.d/deeper"));
    ASSERT_TRUE(QDir().mkpath(dir + "/plain"));
    for (const char* file : {"/a.tif", "/b.txt", "/noext", "/.hidden", "/sub.d/c.tif", "/sub.d/deeper/d.tif", "/plain/e.tif"})
        Write(dir + file, "x");

    // The entry already in the list shows that results are appended. Paths are cut to the part
    // after dir and sorted, so the order found does not matter.
    const auto list = [&](const QString& folder, const QString& pattern, bool recurse) {
        QStringList files{"first"};
        ListFolderFiles(folder, files, pattern, recurse);
        files.removeFirst();
        for (QString& f : files)
            f.remove(0, dir.size());
        files.sort();
        return files;
    };
    // Without recursion the folders are listed as entries themselves; "*.*" also matches names
    // that have no dot.
    EXPECT_EQ(list(dir, "*.*", false), QStringList({"/.hidden", "/a.tif", "/b.txt", "/noext", "/plain", "/sub.d"}));
    // A trailing slash must not be doubled, or the result would read "//a.tif".
    EXPECT_EQ(list(dir + "/", "*.tif", false), QStringList({"/a.tif"}));
    EXPECT_EQ(list(dir, "*.tif", true), QStringList({"/a.tif"})) << "only folders the pattern matches are searched";
    EXPECT_EQ(list(dir, "*.*", true), QStringList({"/.hidden", "/a.tif", "/b.txt", "/noext", "/plain/e.tif",
                                                   "/sub.d/c.tif", "/sub.d/deeper/d.tif"}));
    EXPECT_EQ(list(dir, "?.t*", false), QStringList({"/a.tif", "/b.txt"}));
    // An empty folder name finds nothing, rather than searching the root or the current folder.
    EXPECT_EQ(list("", "*.*", true), QStringList());
    EXPECT_EQ(list(dir + "/missing", "*.*", true), QStringList());
}

TEST(ShellFiles, PathParts)
{
    // The cut is at the last dot of the whole path, so "/u.d/fax" without an extension loses part
    // of its folder and gives "/u".
    const struct {
        const char* path;
        const char* stripped;
    } cases[] = {
        {"/u/fax.tif", "/u/fax"}, {"/u/fax", "/u/fax"}, {"/u.d/fax", "/u"}, {"a.b.c", "a.b"}, {"", ""}, {".x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
}

TEST(ShellFiles, GetCurrentAccountName)
{
    QString name = "stale", domain = "stale";
    ASSERT_TRUE(GetCurrentAccountName(name, domain));
    const struct passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(name, QString::fromLocal8Bit(entry->pw_name));
    // The domain depends on the machine, so the test asks only that it was written and holds no
    // dot.
    EXPECT_NE(domain, "stale");
    EXPECT_FALSE(domain.contains('.'));
}

} // namespace
