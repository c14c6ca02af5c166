// The folder table and its 23 system folders.
#include "CClientDBManager.h"
#include "CDBFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks CDBFolder against databases opened through CClientDBManager::ConnectDB, which fills a new
// one with the system folders. kSystem holds the rows the first test expects; the later tests
// change names, parents and rows and then read them back. Tests that need a database open one
// under a name of their own, because the counts and ids they check hold only when no other test
// has written to it. The open connection is shared static state, so the fixture closes it after
// each test.
struct Expected
{
    // Ids run from 1 to 23 without a gap.
    int id;
    // 0 puts the folder at the top level; another value is the id of its parent.
    int parent;
    // UTF-8 text, expected in both FolderName and Remark.
    const char* name;
};
// The tree is up to three levels deep: 12 lies under 11, which lies under 10. A row added here
// also changes the counts of 23 and 25 in the tests below.
const Expected kSystem[] = {
    {1, 0, "收件箱"},    {2, 1, "传真"},     {3, 1, "留言"},       {4, 2, "接收成功"},  {5, 2, "接收失败"},
    {6, 0, "传真大厅"},  {7, 0, "发件箱"},   {8, 7, "待发送"},     {9, 7, "发送中"},    {10, 0, "签审流程"},
    {11, 10, "待您签审"}, {12, 11, "同意"},  {13, 11, "不同意"},   {14, 11, "完成签章"}, {15, 10, "待签审"},
    {16, 10, "通过"},    {17, 10, "退回"},   {18, 0, "已发送"},    {19, 18, "成功"},    {20, 18, "失败"},
    {21, 0, "草稿箱"},   {22, 0, "垃圾传真"}, {23, 0, "已删除"},
};

class CDBFolderTest : public ::testing::Test
{
protected:
    void TearDown() override { CClientDBManager::Disconnect(); }
};

TEST_F(CDBFolderTest, ANewDatabaseHoldsExactlyTheSystemFolders)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders1"));
    // The three rows put in beforehand must be gone after the call: appending would give 26
    // instead of 23.
    std::vector<FolderInf_s> folders(3);
    ASSERT_TRUE(CDBFolder::GetFolders(folders));
    // The loop below only shows that the listed folders exist; this count rules out extra ones.
    ASSERT_EQ(folders.size(), 23u);
    for (const Expected& e : kSystem) {
        SCOPED_TRACE(e.id);
        FolderInf_s f;
        ASSERT_TRUE(CDBFolder::GetFolder(e.id, f));
        EXPECT_EQ(f.ParentID, e.parent);
        EXPECT_FALSE(f.CanModi);
        EXPECT_EQ(f.FolderName, QString::fromUtf8(e.name));
        EXPECT_EQ(f.Remark, QString::fromUtf8(e.name));
    }
    // The highest id stored is 23, yet the result is 100: it does not go below that, which keeps
    // the numbers up to 100 apart from user folders.
    EXPECT_EQ(CDBFolder::GetMaxFolderID(), 100u);
}

TEST_F(CDBFolderTest, EachConnectWritesTheSystemNamesAgain)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders2"));
    FolderInf_s inbox;
    ASSERT_TRUE(CDBFolder::GetFolder(1, inbox));
    inbox.FolderName = "Inbox";
    inbox.ParentID = 6;
    CDBFolder::ModiFolder(inbox);
    ASSERT_TRUE(CDBFolder::DelFolder(23));

    // Connecting again to the same name restores name and parent of folder 1 but does not insert
    // the deleted folder 23.
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders2"));
    ASSERT_TRUE(CDBFolder::GetFolder(1, inbox));
    EXPECT_EQ(inbox.FolderName, QString::fromUtf8("收件箱"));
    EXPECT_EQ(inbox.ParentID, 0);
    FolderInf_s deleted;
    EXPECT_FALSE(CDBFolder::GetFolder(23, deleted)); // a missing row stays missing
}

TEST_F(CDBFolderTest, UserFoldersAreNumberedAboveOneHundredAndFoundByName)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders3"));
    // Quote, percent sign, underscore, equals sign and a character outside the basic plane must
    // all come back unchanged.
    const QString name = QString::fromUtf8("客户's 100% a_b =x= 😀");
    FolderInf_s mine;
    // The caller picks the id: 100 + 1 = 101 for the first user folder.
    mine.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
    mine.ParentID = 1;
    mine.CanModi = true;
    mine.FolderName = name;
    mine.Remark = "r'";
    EXPECT_EQ(CDBFolder::AddFolder(mine), 101u);
    EXPECT_EQ(CDBFolder::GetMaxFolderID(), 101u);

    FolderInf_s found;
    ASSERT_TRUE(CDBFolder::GetFolder(name, found));
    EXPECT_EQ(found.FolderID, 101);
    EXPECT_TRUE(found.CanModi);
    EXPECT_EQ(found.FolderName, name);
    EXPECT_EQ(found.Remark, QString("r'"));
    // With a parent given, both must match: the folder lies under 1, so the same name under 2 is
    // not found.
    ASSERT_TRUE(CDBFolder::GetFolder(1, name, found));
    FolderInf_s untouched;
    // A marker value: a failed lookup must leave the caller's record as it was.
    untouched.FolderID = 77;
    EXPECT_FALSE(CDBFolder::GetFolder(2, name, untouched));
    EXPECT_FALSE(CDBFolder::GetFolder(QString("100% a_b"), untouched)); // names are compared whole
    EXPECT_EQ(untouched.FolderID, 77);

    mine.FolderName = "renamed";
    EXPECT_EQ(CDBFolder::ModiFolder(mine), 101u);
    ASSERT_TRUE(CDBFolder::GetFolder(QString("renamed"), found));
    EXPECT_TRUE(CDBFolder::DelFolder(QString("renamed")));
    EXPECT_FALSE(CDBFolder::GetFolder(101, found));
    // The maximum follows the rows present, so 101 would be handed out again after this deletion.
    EXPECT_EQ(CDBFolder::GetMaxFolderID(), 100u);
}

TEST_F(CDBFolderTest, NamesCompareWholeIgnoringTheCaseOfLatinLettersOnly)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders4"));
    const char* const names[] = {"Reports 报告", "résumé", "x' OR '1'='1"};
    int id = 101;
    for (const char* name : names) {
        FolderInf_s f;
        f.FolderID = id++;
        f.ParentID = 1;
        f.CanModi = true;
        f.FolderName = QString::fromUtf8(name);
        ASSERT_EQ(CDBFolder::AddFolder(f), unsigned(f.FolderID));
    }
    struct Case
    {
        const char* name;
        int id; // 0: not found
    };
    // "RéSUMé" finds 102 because only its Latin letters differ in case, while "RÉSUMÉ" does not,
    // since É and é stay different.
    const Case cases[] = {
        {"Reports 报告", 101}, {"REPORTS 报告", 101}, {"reports 报告", 101}, {"Reports 报", 0}, {"Reports", 0},
        {"RÉSUMÉ", 0},          {"RéSUMé", 102},      {"x' or '1'='1", 103}, {"x' OR '1'='2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        FolderInf_s found;
        EXPECT_EQ(CDBFolder::GetFolder(name, found), c.id != 0);
        // For a missing name this expects the 0 of a fresh record, which the failed lookup has not
        // touched.
        EXPECT_EQ(found.FolderID, c.id);
        FolderInf_s underParent;
        EXPECT_EQ(CDBFolder::GetFolder(1, name, underParent), c.id != 0);
        EXPECT_EQ(underParent.FolderID, c.id);
        EXPECT_FALSE(CDBFolder::GetFolder(2, name, underParent));
    }

    // Deleting by name follows the same rule and takes only that folder.
    EXPECT_TRUE(CDBFolder::DelFolder(QString::fromUtf8("REPORTS 报告")));
    // True although no folder matches: the result tells that the deletion ran, not that a row
    // went.
    EXPECT_TRUE(CDBFolder::DelFolder(QString::fromUtf8("RÉSUMÉ")));
    std::vector<FolderInf_s> folders;
    ASSERT_TRUE(CDBFolder::GetFolders(folders));
    std::vector<int> ids;
    for (const FolderInf_s& f : folders)
        ids.push_back(f.FolderID);
    // 23 system folders plus 3 added, less the one deleted.
    EXPECT_EQ(ids.size(), 25u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 101), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 102), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 103), 1);
}

TEST_F(CDBFolderTest, WithNoDatabaseOpenReadersFindNothingAndWritersReportFalse)
{
    CClientDBManager::Disconnect();
    // Even without a database the list must be emptied, and the call still gives true.
    std::vector<FolderInf_s> folders(2);
    EXPECT_TRUE(CDBFolder::GetFolders(folders));
    EXPECT_TRUE(folders.empty());
    FolderInf_s f;
    f.FolderID = 5;
    EXPECT_FALSE(CDBFolder::GetFolder(1, f));
    EXPECT_EQ(CDBFolder::AddFolder(f), 0u);
    EXPECT_EQ(CDBFolder::ModiFolder(f), 0u);
    EXPECT_FALSE(CDBFolder::DelFolder(5));
    EXPECT_EQ(CDBFolder::GetMaxFolderID(), 100u);
}

// 0 is never a folder id: a write that did not happen says so instead of giving the record's id.
TEST_F(CDBFolderTest, RefusedOrImpossibleWritesGiveZero)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders5"));
    FolderInf_s f;
    f.FolderID = 7; // the outbox is there already
    f.FolderName = "copy";
    EXPECT_EQ(CDBFolder::AddFolder(f), 0u);
    f.FolderID = 0;
    EXPECT_EQ(CDBFolder::AddFolder(f), 0u);
    f.FolderID = -3;
    EXPECT_EQ(CDBFolder::AddFolder(f), 0u);
    f.FolderID = 150; // no such folder
    // Changing an unknown id does not insert it.
    EXPECT_EQ(CDBFolder::ModiFolder(f), 0u);
    std::vector<FolderInf_s> folders;
    ASSERT_TRUE(CDBFolder::GetFolders(folders));
    // Still 23, so none of the refused writes left a row.
    EXPECT_EQ(folders.size(), 23u);
    FolderInf_s outbox;
    ASSERT_TRUE(CDBFolder::GetFolder(7, outbox));
    EXPECT_EQ(outbox.FolderName, QString::fromUtf8("发件箱"));

    // A missing system folder stays missing at the next connect, and its children keep it as
    // their parent.
    ASSERT_TRUE(CDBFolder::DelFolder(7));
    ASSERT_TRUE(CClientDBManager::ConnectDB("folders5"));
    EXPECT_FALSE(CDBFolder::GetFolder(7, outbox));
    FolderInf_s waiting;
    ASSERT_TRUE(CDBFolder::GetFolder(8, waiting));
    // A ParentID can therefore name a folder that does not exist, and code that walks up the tree
    // has to cope with that.
    EXPECT_EQ(waiting.ParentID, 7);
}

} // namespace
