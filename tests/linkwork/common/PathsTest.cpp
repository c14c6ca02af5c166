/*
 * Checks where the program keeps its data and each user's files. The expected paths are built from
 * TOVIFAX_HOME, which must be set before the run, and compared with what the path functions return
 * for a user made from a log-on id. Later tests change what those functions depend on: the data
 * folder setting, TMPDIR and the folders present on disk. Setting and environment are shared by
 * the process, so the tests that change them put them back.
 */
#include "CommonPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

UserInfo_s user(const QString& loginId)
{
    UserInfo_s u;
    u.LoginID = loginId;
    return u;
}

} // namespace

TEST(CommonPaths, FoldersLiveUnderTheDataFolder)
{
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    ASSERT_FALSE(home.isEmpty());
    const UserInfo_s u = user(QString::fromUtf16(u"张三"));
    const QString userDir = home + QString::fromUtf16(u"/Users/张三/");
    struct Case {
        QString actual;
        QString expected;
    };
    // The flag of the receive and send functions picks the branch: true gives "Fax", false gives
    // "Record".
    const Case cases[] = {
        {GetModuleDir(), QCoreApplication::applicationDirPath()},
        {GetDataDir(), home + "/Data/"},
        {GetAdvDir(), home + "/Data/Advertisement/"},
        {GetUsersDir(), home + "/Users/"},
        {GetUserDir(u), userDir},
        {GetReceiveFilePath(u, true), userDir + "Fax/Receive/"},
        {GetReceiveFilePath(u, false), userDir + "Record/Receive/"},
        {GetSendFilePath(u, true), userDir + "Fax/Send/"},
        {GetSendFilePath(u, false), userDir + "Record/Send/"},
        {GetUserBadgesDir(u), userDir + "Badges/"},
        {GetUserFootersDir(u), userDir + "Footers/"},
        {GetUserCoversDir(u), userDir + "Covers/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Callers append a file name directly to the folders that end in a slash; for the module and temp
// folders they have to add the separator themselves.
TEST(CommonPaths, OnlyModuleAndTempFoldersLackTheTrailingSlash)
{
    EXPECT_FALSE(GetModuleDir().endsWith('/'));
    EXPECT_FALSE(GetTempDir().endsWith('/'));
    EXPECT_EQ(GetTempDir(), QDir::tempPath());
    const UserInfo_s u = user("u1");
    for (const QString& dir : {GetDataDir(), GetAdvDir(), GetUsersDir(), GetUserDir(u), GetReceiveFilePath(u, true),
                               GetSendFilePath(u, false), GetUserBadgesDir(u), GetUserFootersDir(u), GetUserCoversDir(u)})
        EXPECT_TRUE(dir.endsWith('/')) << dir.toStdString();
}

// The client's data folder setting moves the users' folders, and only them.
TEST(CommonPaths, UsersFolderFollowsTheDataFolderSetting)
{
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    struct Case {
        const char* setting;
        QString users;
    };
    // The setting may come with or without its final slash and gives the same folder. An empty one
    // falls back to TOVIFAX_HOME.
    const Case cases[] = {
        {"/srv/fax/", QStringLiteral("/srv/fax/Users/")},
        {"/srv/fax", QStringLiteral("/srv/fax/Users/")},
        {"", home + QStringLiteral("/Users/")},
    };
    for (const Case& c : cases) {
        SetUsersDataFolder(QString::fromUtf8(c.setting));
        EXPECT_EQ(GetUsersDir(), c.users) << c.setting;
        EXPECT_EQ(GetUserDir(user("u1")), c.users + QStringLiteral("u1/")) << c.setting;
        EXPECT_EQ(GetSendFilePath(user("u1"), true), c.users + QStringLiteral("u1/Fax/Send/")) << c.setting;
        EXPECT_EQ(GetDataDir(), home + QStringLiteral("/Data/")) << c.setting;
    }
    // Clears the setting again, as the tests below expect the users' folders under TOVIFAX_HOME.
    SetUsersDataFolder(QString());
}

TEST(CommonPaths, TempDirFollowsTmpdirWithoutTrailingSlash)
{
    // Qt takes the temp folder from TMPDIR on Unix, so the old value is kept and put back for the
    // code that runs later.
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/var/tmp/");
    EXPECT_EQ(GetTempDir(), "/var/tmp");
    qputenv("TMPDIR", old);
}

TEST(CommonPaths, SafeLoginIdIsOnePlainPathComponent)
{
    struct Case {
        QString id;
        bool safe;
    };
    // The id becomes a folder name, so separators, "." and ".." and the zero character are
    // refused. The length limit is 255 bytes of UTF-8, not 255 characters: 86 characters of three
    // bytes make 258 and fail, while 85 would make exactly 255.
    const Case cases[] = {
        {"alice", true},
        {QString::fromUtf16(u"张三"), true},
        {"a.b", true},
        {"...", true},
        {" x ", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"/", false},
        {QString("a") + QChar(0) + "b", false},
        {QString(255, 'x'), true},
        {QString(256, 'x'), false},
        {QString::fromUtf16(u"张").repeated(86), false}, // 258 bytes in UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeLoginID(c.id), c.safe) << c.id.toStdString();
}

// One user, one folder: the user table takes log-on ids that differ only in the case of the
// Latin letters for one user, so their folder is one too.
TEST(CommonPaths, UserFolderIsFoundIgnoringLatinCase)
{
    const QString users = GetUsersDir();
    // The lookup goes by the folders that exist, so they are made first; the id's own spelling is
    // used where no folder matches.
    ASSERT_TRUE(QDir().mkpath(users + "Alice"));
    ASSERT_TRUE(QDir().mkpath(users + QString::fromUtf16(u"Émile")));
    for (const char* id : {"Alice", "alice", "ALICE"})
        EXPECT_EQ(GetUserDir(user(id)), users + "Alice/") << id;
    EXPECT_EQ(GetSendFilePath(user("aLiCe"), true), users + "Alice/Fax/Send/");
    EXPECT_EQ(GetUserCoversDir(user("alice")), users + "Alice/Covers/");
    // Only the Latin letters fold: another user's id gets its own new folder.
    EXPECT_EQ(GetUserDir(user(QString::fromUtf16(u"émile"))), users + QString::fromUtf16(u"émile/"));
    // The whole name has to match: "Alice" is not taken for "alicea", though it begins the same
    // way.
    EXPECT_EQ(GetUserDir(user("alicea")), users + "alicea/");

    // A folder of exactly the id comes first when an older build left both.
    ASSERT_TRUE(QDir().mkpath(users + "bob"));
    // Two folders that differ only in case need a case-sensitive file system; elsewhere this call
    // would find "bob" again.
    ASSERT_TRUE(QDir().mkpath(users + "BOB"));
    EXPECT_EQ(GetUserDir(user("BOB")), users + "BOB/");
    EXPECT_EQ(GetUserDir(user("bob")), users + "bob/");
    EXPECT_EQ(GetUserDir(user("Bob")), users + "BOB/"); // the first in name order
}

TEST(CommonPaths, NoUserFolderForAnUnsafeLogOnId)
{
    // An id such as "../x" would lead out of the users' folder. The functions answer with an empty
    // string instead of a path, so a caller has to test for that before appending a file name, or
    // it would end up with a relative path.
    for (const QString& id : {QString(), QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b")}) {
        const UserInfo_s u = user(id);
        for (const QString& dir : {GetUserDir(u), GetReceiveFilePath(u, true), GetSendFilePath(u, false),
                                   GetUserBadgesDir(u), GetUserFootersDir(u), GetUserCoversDir(u)})
            EXPECT_TRUE(dir.isEmpty()) << id.toStdString() << " -> " << dir.toStdString();
    }
}
