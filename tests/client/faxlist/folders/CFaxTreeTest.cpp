// The folder tree over a real user database, its captions with unread counts, the bar, and which
// context menu each folder gets.
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CFaxBar.h"
#include "CFaxManager.h"
#include "CFaxTree.h"
#include "CServer.h"
#include "FaxFolderHost.h"
#include "FolderTreeMenu.h"
#include "SaveScreen.h"
#include "TreeItemData.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {
// The main window's part in the counts, done by the tree it holds.
class TreeHost : public FaxFolderHost {
public:
    // The tree is borrowed, not owned, so it has to outlive the host. Text, selection and bold
    // state are passed straight on to it; nothing is cached here, so the tests read what the tree
    // itself holds.
    explicit TreeHost(CFaxTree* tree) : m_tree(tree) {}
    int GetSelectedFolderID() const override { return m_tree->GetSelectedFolderID(); }
    QString GetFolderItemText(int folderId) const override { return m_tree->GetFolderItemText(folderId); }
    void SetFolderItem(int folderId, const QString& caption, bool bold) override
    {
        m_tree->SetFolderItem(folderId, caption, bold);
    }
    const QAbstractItemModel* FolderTreeModel() const override { return m_tree->model(); }
    // The preview half of the interface answers with fixed inert values. Counting and captions
    // need no viewer, and HasPreview() being false says so.
    bool HasPreview() const override { return false; }
    FaxPreviewResult PreviewFax(const QString&, int) override { return FaxPreviewResult::Unreadable; }
    void ClosePreview() override {}
    bool PreviewShowsAudio() const override { return false; }
    void ShowRecord(int, int) override {}
    QString PreviewFilePath() const override { return QString(); }
    int PreviewPageCount() const override { return 0; }

private:
    CFaxTree* m_tree;
};

class CFaxTreeTest : public ::testing::Test {
protected:
    // Ids of the two folders that SetUp adds: "Orders" under the inbox (folder 1) and "2026" under
    // "Orders". They stay 0 until the folders are in the database.
    int userFolder = 0;
    int subFolder = 0;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The running test's own name goes to ConnectDB, so the tests of this fixture don't
        // connect under one shared name.
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
        UserInfo_s user;
        user.SUserID = 7;
        user.SUserName = QStringLiteral("张三");
        // Set before a tree is built, since the root item's caption is the user's name.
        CServer::SetUserInfo(user, true);
        FolderInf_s f;
        // The caller picks the id: one above the highest in the table, so it can't collide with a
        // system folder.
        f.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
        f.ParentID = 1;
        f.FolderName = QStringLiteral("Orders");
        userFolder = int(CDBFolder::AddFolder(f));
        FolderInf_s sub;
        // "Orders" has just become the highest id, so the next number is free for its sub-folder.
        sub.FolderID = userFolder + 1;
        sub.ParentID = userFolder;
        sub.FolderName = QStringLiteral("2026");
        subFolder = int(CDBFolder::AddFolder(sub));
        ASSERT_GT(subFolder, 0);
    }

    void TearDown() override
    {
        // The host registration is global and points at a local of the test body. It is cleared
        // here so that no later test finds it.
        SetFaxFolderHost(nullptr);
        CClientDBManager::Disconnect();
    }
};
} // namespace

TEST_F(CFaxTreeTest, ShowsEveryFolderUnderItsParentWithUnreadCounts)
{
    CFaxBar bar;
    bar.resize(260, 520);
    // The bar comes with its tree already filled. A CFaxTree made on its own needs a
    // BuildFolderTree() call first, as dialogTree below shows.
    CFaxTree* tree = bar.Tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("张三"));
    const int tops[] = {1, 6, 7, 10, 18, 21, 22, 23};
    // An ASSERT rather than an EXPECT, because the loop below dereferences child(i) for eight
    // children.
    ASSERT_EQ(root->childCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(root->child(i)->data(0, TreeItemDataRole).toInt(), tops[i]);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("收件箱"));

    // Every folder of the table has exactly one item, under its parent's.
    std::vector<FolderInf_s> folders;
    ASSERT_TRUE(CDBFolder::GetFolders(folders));
    for (const FolderInf_s& f : folders) {
        QTreeWidgetItem* item = tree->FindFolderItem(f.FolderID);
        ASSERT_NE(item, nullptr) << f.FolderID;
        // ParentID 0 names no folder, so there is no parent id to compare for such an entry.
        if (f.ParentID != 0) {
            EXPECT_EQ(item->parent()->data(0, TreeItemDataRole).toInt(), f.ParentID) << f.FolderID;
        }
    }
    // The user's folder comes after the inbox's system sub-folders.
    QTreeWidgetItem* inbox = root->child(0);
    EXPECT_EQ(inbox->child(inbox->childCount() - 1)->data(0, TreeItemDataRole).toInt(), userFolder);
    EXPECT_EQ(tree->FindFolderItem(subFolder)->text(0), QStringLiteral("2026"));
    EXPECT_TRUE(tree->FindFolderItem(subFolder)->parent()->isExpanded());

    TreeHost host(tree);
    // The host must be in place before LoadFolders(), because the captions with their counts reach
    // the tree through it.
    SetFaxFolderHost(&host);
    for (int i = 0; i < 3; ++i) {
        // With just the folder set, a record counts as unread, so three of them give "Orders(3)".
        Record_s rec;
        rec.FolderID = userFolder;
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }
    Record_s inInbox;
    inInbox.FolderID = 1;
    ASSERT_GT(CDBFaxRec::AddFaxRec(inInbox), 0);
    CFaxManager::LoadFolders();
    EXPECT_EQ(tree->FindFolderItem(userFolder)->text(0), QStringLiteral("Orders(3)"));
    // IsItemBold returns a flag value, not a plain bool: 0x0010 for a bold item, 0 for a normal
    // one.
    EXPECT_EQ(tree->IsItemBold(tree->FindFolderItem(userFolder)), 0x0010u);
    // Counts are not summed up the branch: the inbox shows its own single record, not 4, although
    // "Orders" below it has three.
    EXPECT_EQ(inbox->text(0), QStringLiteral("收件箱(1)"));
    // A count of zero leaves the bare name, with no "(0)" and no bold.
    EXPECT_EQ(tree->FindFolderItem(subFolder)->text(0), QStringLiteral("2026"));
    EXPECT_EQ(tree->IsItemBold(tree->FindFolderItem(subFolder)), 0u);
    SaveScreen(&bar, QStringLiteral("CFaxBar"));
    SaveScreen(tree, QStringLiteral("CFaxTree"));

    // Selecting a folder is reported by the main tree only.
    int reports = 0;
    // The signal arrives during setCurrentItem itself, so the counter can be read on the next line
    // without running the event loop.
    QObject::connect(tree, &CFaxTree::FolderSelChanged, [&] { ++reports; });
    tree->setCurrentItem(tree->FindFolderItem(userFolder));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(tree->GetSelectedFolderID(), userFolder);
    // The constructor's flag is what makes the difference: built with false, the tree selects
    // folders in the same way but emits no FolderSelChanged.
    CFaxTree dialogTree(false);
    ASSERT_TRUE(dialogTree.BuildFolderTree());
    int dialogReports = 0;
    QObject::connect(&dialogTree, &CFaxTree::FolderSelChanged, [&] { ++dialogReports; });
    dialogTree.setCurrentItem(dialogTree.FindFolderItem(1));
    EXPECT_EQ(dialogReports, 0);

    // Collapse and expand act on the selected branch.
    tree->setCurrentItem(inbox);
    // Collapsing goes down the branch: "Orders", inside the inbox, is closed as well, not just
    // hidden by its parent. OnExpand() opens it again.
    tree->OnCollapse();
    EXPECT_FALSE(tree->FindFolderItem(userFolder)->isExpanded());
    EXPECT_FALSE(inbox->isExpanded());
    tree->OnExpand();
    EXPECT_TRUE(tree->FindFolderItem(userFolder)->isExpanded());
}

TEST_F(CFaxTreeTest, FoldersOfTheSameNameKeepTheirOwnCounts)
{
    // A second "2026", under another user folder: the same name under another parent is allowed.
    FolderInf_s quotes;
    // The ids continue by hand from the highest one that SetUp used. With subFolder at 102,
    // "Quotes" would be 103 and its "2026" 104.
    quotes.FolderID = subFolder + 1;
    quotes.ParentID = 1;
    quotes.FolderName = QStringLiteral("Quotes");
    ASSERT_GT(CDBFolder::AddFolder(quotes), 0u);
    FolderInf_s twin;
    twin.FolderID = quotes.FolderID + 1;
    twin.ParentID = quotes.FolderID;
    twin.FolderName = QStringLiteral("2026");
    ASSERT_GT(CDBFolder::AddFolder(twin), 0u);
    CFaxBar bar;
    CFaxTree* tree = bar.Tree();
    TreeHost host(tree);
    SetFaxFolderHost(&host);
    // ASSERT_GT returns from the function it stands in, so this lambda must return void, and a
    // failure ends the lambda but not the test.
    auto addUnread = [](int folderId, int count) {
        for (int i = 0; i < count; ++i) {
            Record_s rec;
            rec.FolderID = folderId;
            ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
        }
    };
    addUnread(subFolder, 2);
    addUnread(twin.FolderID, 1);
    CFaxManager::LoadFolders();
    EXPECT_EQ(tree->FindFolderItem(subFolder)->text(0), QStringLiteral("2026(2)"));
    EXPECT_EQ(tree->FindFolderItem(twin.FolderID)->text(0), QStringLiteral("2026(1)"));

    // A recount of one touches that folder alone.
    addUnread(twin.FolderID, 2);
    // The new caption is a fresh total for the folder, 1 + 2 = 3, while the namesake keeps its 2.
    // A lookup by name instead of id would mix them up.
    CFaxManager::UpdateTreeNum(twin.FolderID);
    EXPECT_EQ(tree->FindFolderItem(twin.FolderID)->text(0), QStringLiteral("2026(3)"));
    EXPECT_TRUE(tree->IsItemBold(tree->FindFolderItem(twin.FolderID)));
    EXPECT_EQ(tree->FindFolderItem(subFolder)->text(0), QStringLiteral("2026(2)"));

    // The root is no folder: nothing is written to it.
    CFaxManager::UpdateTreeNum(0);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("张三"));
}

// A plain TEST without the fixture: the menu follows from two ids alone, with no database or tree.
TEST(FolderTreeMenuTest, PopupByFolderAndBranch)
{
    // The folder, the top-level folder of its branch, and the expected menu index, where -1 means
    // no menu.
    struct Case {
        int folder, top, popup;
    };
    // The branch alone doesn't decide: in branch 1, folder 3 gets no menu while 4 and 101 get menu
    // 2. Folder 15 gets menu 3 like its top folder 10, and the root, given as 0 in 0, gets menu 2.
    const Case cases[] = {
        {3, 1, -1}, {1, 1, 2}, {4, 1, 2}, {101, 1, 2}, {7, 7, -1}, {8, 7, -1}, {6, 6, -1},
        {10, 10, 3}, {15, 10, 3}, {18, 18, 2}, {23, 23, 2}, {0, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderTreePopupIndex(c.folder, c.top), c.popup) << c.folder << " in " << c.top;
}

TEST_F(CFaxTreeTest, ACutFolderNameShowsWholeAsItsTooltip)
{
    const QString longName = QStringLiteral("2026年第一季度华东区客户订单与报价往来传真");
    FolderInf_s f;
    f.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
    f.ParentID = userFolder;
    f.FolderName = longName;
    const int longFolder = int(CDBFolder::AddFolder(f));
    ASSERT_GT(longFolder, 0);
    CFaxTree tree(true);
    ASSERT_TRUE(tree.BuildFolderTree());
    tree.resize(200, 600);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // The tip the tree gives at the middle of a folder's item; empty when it gives none.
    const auto tipOf = [&tree](int folderId) {
        // A tip goes after a short delay.
        QToolTip::hideText();
        // Without this wait the tip of the previous call could still be up and be taken for this
        // folder's answer.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        const QModelIndex index = tree.indexFromItem(tree.FindFolderItem(folderId));
        // scrollTo also opens collapsed parents; an item below a closed one has an empty
        // visualRect, and its centre would mean nothing.
        tree.scrollTo(index);
        const QPoint at = tree.visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
        // Sent straight to the viewport, whose coordinates visualRect uses, so no mouse movement
        // or hover time is involved.
        QApplication::sendEvent(tree.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOf(longFolder), longName) << "cut by the tree's width";
    EXPECT_EQ(tipOf(subFolder), QString()) << "a name that fits needs no tip";
    SaveScreen(&tree, QStringLiteral("CFaxTree-longname"));
    // The same item and the same question at 1200 instead of 200 pixels: the tip depends on the
    // present width, not on the length of the name.
    tree.resize(1200, 600);
    EXPECT_EQ(tipOf(longFolder), QString()) << "whole once the tree is wide enough";
}
