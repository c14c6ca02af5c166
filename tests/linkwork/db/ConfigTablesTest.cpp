// Page allowance, the server-wide flags and the user's preferences row.
#include "CDBFaxPageCfg.h"
#include "CDBGlobalCfg.h"
#include "CDBUsrCfg.h"
#include "CServer.h"
#include "TableTestBase.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Compares field by field, so a failed check means at least one of these five values differs.
bool Same(const FaxPageCfg_s& a, const FaxPageCfg_s& b)
{
    return a.UserID == b.UserID && a.TotalPage == b.TotalPage && a.SentPage == b.SentPage && a.Remark == b.Remark
           && a.Data == b.Data;
}

// Covers all eight preference fields; a field added to UsrCfg_s must be added here too, or the
// tests below would not notice its loss.
bool Same(const UsrCfg_s& a, const UsrCfg_s& b)
{
    return a.bInterval == b.bInterval && a.nIntervalMin == b.nIntervalMin && a.strDBSyncData == b.strDBSyncData
           && a.bPrintDir == b.bPrintDir && a.bPrintInner == b.bPrintInner && a.bPrintHall == b.bPrintHall
           && a.strPrinter == b.strPrinter && a.strFaxHallUpdate == b.strFaxHallUpdate;
}

// Every value here differs from the default row, for example interval 5 against 10 and bInterval 0
// against 1. A field that was not stored, or not reset, therefore shows up in Same().
UsrCfg_s Custom()
{
    UsrCfg_s c;
    c.bInterval = 0;
    c.nIntervalMin = 5;
    c.strDBSyncData = Awkward();
    c.bPrintDir = 1;
    c.bPrintInner = 1;
    c.bPrintHall = 1;
    // The single quotes would end an SQL text literal if they were not escaped or bound, and the
    // Chinese characters check that the encoding survives storage.
    c.strPrinter = QString::fromUtf8("打印机 'HP'");
    c.strFaxHallUpdate = "2026-12-14 10:00:00";
    return c;
}

using FaxPageCfgTest = TableTestBase;
using GlobalCfgTest = TableTestBase;
using UsrCfgTest = TableTestBase;

TEST_F(FaxPageCfgTest, AnAllowanceRoundTripsPerUser)
{
    // The 9s and "u"s are markers: reading a user without a row must return false and leave the
    // caller's record as it was.
    FaxPageCfg_s untouched{9, 9, 9, "u", "u"};
    EXPECT_FALSE(CDBFaxPageCfg::GetFaxPageCfg(7, untouched));
    EXPECT_TRUE(Same(untouched, FaxPageCfg_s{9, 9, 9, "u", "u"}));

    FaxPageCfg_s cfg{7, 100, 12, Awkward(), "d=1"};
    ASSERT_TRUE(CDBFaxPageCfg::AddFaxPageCfg(cfg));
    FaxPageCfg_s read;
    ASSERT_TRUE(CDBFaxPageCfg::GetFaxPageCfg(7, read));
    EXPECT_TRUE(Same(read, cfg));

    // Same UserID 7, so the insert is refused instead of replacing the row. The update then
    // overwrites every other field, including setting both texts to empty.
    FaxPageCfg_s again{7, 1, 1, "", ""};
    EXPECT_FALSE(CDBFaxPageCfg::AddFaxPageCfg(again));
    ASSERT_TRUE(CDBFaxPageCfg::ModiFaxPageCfg(again));
    ASSERT_TRUE(CDBFaxPageCfg::GetFaxPageCfg(7, read));
    EXPECT_TRUE(Same(read, again));

    ASSERT_TRUE(CDBFaxPageCfg::DelFaxPageCfg(7));
    EXPECT_FALSE(CDBFaxPageCfg::GetFaxPageCfg(7, read));
}

TEST_F(GlobalCfgTest, TheFlagsLiveInOneRowThatOnlyAnInsertMakes)
{
    GlobalCfg_s cfg{true, false, true};
    // The update reports success although the table has no row yet. Success therefore does not
    // mean that anything was stored, as the failing read below shows.
    ASSERT_TRUE(CDBGlobalCfg::ModiGlobalCfg(cfg));
    // Each flag is the opposite of the one in cfg, so a read that wrote into its target despite
    // failing would be seen.
    GlobalCfg_s untouched{false, true, false};
    EXPECT_FALSE(CDBGlobalCfg::GetGlobalCfg(untouched));
    EXPECT_FALSE(untouched.HideCC);
    EXPECT_TRUE(untouched.CheckExpLast);

    ASSERT_TRUE(CDBGlobalCfg::AddGlobalCfg(cfg));
    GlobalCfg_s read;
    ASSERT_TRUE(CDBGlobalCfg::GetGlobalCfg(read));
    EXPECT_TRUE(read.HideCC);
    EXPECT_FALSE(read.CheckExpLast);
    EXPECT_TRUE(read.BadgeExpLast);

    // Writes a number that the class itself would not produce from a bool; any such non-zero value
    // has to read as true.
    Exec("UPDATE TCGlobalCfg SET CheckExpLast = 5;");
    ASSERT_TRUE(CDBGlobalCfg::GetGlobalCfg(read));
    EXPECT_TRUE(read.CheckExpLast);

    ASSERT_TRUE(CDBGlobalCfg::DelGlobalCfg());
    EXPECT_EQ(Scalar("SELECT count(*) FROM TCGlobalCfg;"), 0);
}

TEST_F(UsrCfgTest, TheFirstConnectOfAUserLoadsTheDefaultRowWhateverWasLoadedBefore)
{
    // Another user's own preferences are loaded first ...
    UsrCfg_s custom = Custom();
    // Changes the row that connecting has already created; the preferences in memory are not
    // expected to follow until the next connect.
    ASSERT_TRUE(CDBUsrCfg::ModiGlobalCfg(custom));
    // ConnectDB takes the user's name, which is the folder holding the database file: a path
    // ending in "u1/x.db" gives "u1". Connecting to the same user again loads the stored row into
    // CServer::m_UsrPref.
    ASSERT_TRUE(CClientDBManager::ConnectDB(QFileInfo(CClientDBManager::m_strDBPath).dir().dirName()));
    // Must hold before the switch, since otherwise finding defaults afterwards would prove
    // nothing.
    ASSERT_TRUE(Same(CServer::m_UsrPref, custom));

    // ... and a new user's database brings its own default row.
    ASSERT_TRUE(CClientDBManager::ConnectDB("usrcfg-new"));
    EXPECT_TRUE(Same(CServer::m_UsrPref, UsrCfg_s()));
    EXPECT_EQ(Scalar("SELECT count(*) FROM TCUsrCfg;"), 1);
    // Looks at the table itself, because correct values in memory would not show that the default
    // row was also written.
    EXPECT_EQ(Scalar("SELECT count(*) FROM TCUsrCfg WHERE bInterval = 1 AND nIntervalMin = 10 AND strDBSyncData = '' "
                     "AND bPrintDir = 0 AND bPrintInner = 0 AND bPrintHall = 0 AND strPrinter = '' "
                     "AND strFaxHallUpdate = '';"),
              1);
}

TEST_F(UsrCfgTest, TheStoredRowComesBackAtTheNextConnect)
{
    UsrCfg_s custom = Custom();
    ASSERT_TRUE(CDBUsrCfg::ModiGlobalCfg(custom));
    // Taken before the switch, while m_strDBPath still points to this user's file.
    const QString user = QFileInfo(CClientDBManager::m_strDBPath).dir().dirName();
    ASSERT_TRUE(CClientDBManager::ConnectDB("usrcfg-other"));
    ASSERT_TRUE(CClientDBManager::ConnectDB(user));
    EXPECT_TRUE(Same(CServer::m_UsrPref, custom));

    // Switches other than 0 read as 1; the interval reads as stored.
    Exec("UPDATE TCUsrCfg SET bInterval = 7, bPrintInner = 5, nIntervalMin = 5;");
    UsrCfg_s read;
    // Reads the table directly, so the changed row is seen without another connect.
    ASSERT_TRUE(CDBUsrCfg::GetGlobalCfg(read));
    EXPECT_EQ(read.bInterval, 1);
    EXPECT_EQ(read.bPrintInner, 1);
    EXPECT_EQ(read.nIntervalMin, 5);
}

TEST_F(UsrCfgTest, ATableThatLostItsRowGetsTheDefaultRowAgain)
{
    ASSERT_TRUE(CDBUsrCfg::DelGlobalCfg());
    // Filled with non-default values, so both a partial read and a reset to defaults would be
    // noticed.
    UsrCfg_s untouched = Custom();
    EXPECT_FALSE(CDBUsrCfg::GetGlobalCfg(untouched));
    EXPECT_TRUE(Same(untouched, Custom()));

    const QString user = QFileInfo(CClientDBManager::m_strDBPath).dir().dirName();
    // Puts foreign values in memory first; defaults found after the connect can then only have
    // been set by the connect.
    CServer::m_UsrPref = Custom();
    ASSERT_TRUE(CClientDBManager::ConnectDB(user));
    EXPECT_TRUE(Same(CServer::m_UsrPref, UsrCfg_s()));
    EXPECT_EQ(Scalar("SELECT count(*) FROM TCUsrCfg;"), 1);
}

TEST_F(UsrCfgTest, ADefaultRowThatCannotBeWrittenFailsTheTable)
{
    ASSERT_TRUE(CDBUsrCfg::DelGlobalCfg());
    // The trigger aborts every insert into this table. With the row already deleted, the table
    // exists but its default row cannot be written, which is the one step meant to fail.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON TCUsrCfg BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    CServer::m_UsrPref = Custom();
    EXPECT_FALSE(CDBUsrCfg::CreateTable("TCUsrCfg"));
    EXPECT_TRUE(Same(CServer::m_UsrPref, UsrCfg_s())); // not the previous user's preferences
    // The refused insert leaves the table empty, so the false result above matches what is stored.
    EXPECT_EQ(Scalar("SELECT count(*) FROM TCUsrCfg;"), 0);
}

} // namespace
