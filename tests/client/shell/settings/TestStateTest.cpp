// Each test of a client test program starts as a fresh start of the program on a machine of its
// own: the tests below run in this order in one process, the first leaving behind all it can.
#include "CPreferences.h"
#include "CServer.h"
#include "CUserRegistry.h"
#include "CommonPaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The folders one test was given, taken from the environment.
struct Folders {
    QString home, config, runtime, cache;
};
// Carries the first test's folders to the second when both run in one process; otherwise it stays
// empty.
Folders g_first;

// The values fill the struct by position, so their order must match the order in which Folders
// declares its members.
Folders Current()
{
    return {qEnvironmentVariable("TOVIFAX_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
            qEnvironmentVariable("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_CACHE_HOME")};
}

TEST(TestState, AFirstTestLeavesFilesAndStateBehind)
{
    g_first = Current();
    // Emptiness is ruled out first, because QDir takes an empty path as the working directory. The
    // slash after the home path stops a folder that merely begins with the same letters from
    // matching.
    for (const QString& folder : {g_first.home, g_first.config, g_first.runtime, g_first.cache}) {
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty()) << folder.toStdString();
        EXPECT_FALSE(folder.startsWith(QDir::homePath() + QLatin1Char('/'))) << "never the user's own folders";
    }
    // Masking leaves just the group and other read bits, and both must be off.
    EXPECT_EQ(QFile::permissions(g_first.runtime) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    {
        CUserRegistry registry;
        registry.Settings().setValue(QStringLiteral("Software/ToviFaxC/UserInfo/alice/UsrAccount"), QStringLiteral("alice"));
        // Sync puts the account on disk, so there is a real file that the next test must not find.
        ASSERT_TRUE(registry.Sync());
        EXPECT_TRUE(registry.Settings().filePath().startsWith(g_first.config + QLatin1Char('/')))
            << registry.Settings().filePath().toStdString();
    }
    // Nothing from here on is undone, not even the shared preferences object. The next test checks
    // the address, both folder settings, the login flag, the user and the log mode one by one.
    GetPreferences()->m_strServerAddress = QStringLiteral("fax.corp.example");
    GetPreferences()->m_strDBFolder = QStringLiteral("/srv/fax/");
    SetUsersDataFolder(QStringLiteral("/srv/fax/"));
    CServer::m_bLogin = true;
    UserInfo_s user;
    user.LoginID = QStringLiteral("alice");
    CServer::SetUserInfo(user, false);
    CServer::SetLogMode(LOGIN_ONLINE);
}

TEST(TestState, TheNextTestStartsClean)
{
    const Folders now = Current();
    // CTest runs each test in a process of its own; the whole program runs both in one.
    if (!g_first.home.isEmpty()) {
        EXPECT_NE(now.home, g_first.home);
        EXPECT_NE(now.config, g_first.config);
        EXPECT_NE(now.runtime, g_first.runtime);
        EXPECT_FALSE(QDir(g_first.home).exists()) << "the folders of a test go with it";
        EXPECT_FALSE(QDir(g_first.config).exists());
    }
    // Looked for before this test opens the registry or the preferences itself, so a file found
    // here would be a leftover.
    EXPECT_FALSE(QFile::exists(now.config + QStringLiteral("/ToviFaxC/Registry.ini"))) << "no saved accounts";
    EXPECT_FALSE(QFile::exists(now.home + QStringLiteral("/Preferences.ini")));
    EXPECT_EQ(CUserRegistry().Settings().filePath(), now.config + QStringLiteral("/ToviFaxC/Registry.ini"));
    EXPECT_EQ(GetPreferences()->m_strServerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(GetPreferences()->m_strDBFolder.isEmpty());
    // Had the folder set by the first test survived, this would not lie under the new home.
    EXPECT_EQ(GetUsersDir(), now.home + QStringLiteral("/Users/"));
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_TRUE(CServer::GetUserInfo().LoginID.isEmpty());
    EXPECT_EQ(CServer::GetLogMode(), LOGIN_OFFLINE);
}

} // namespace
