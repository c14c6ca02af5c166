// The five small dialogs over a real user database: their refusals in order, their results, and
// the new folder's tree item and row.
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBFolder.h"
#include "CDlgDelPage.h"
#include "CDlgNewFolder.h"
#include "CDlgRename.h"
#include "CDlgSelData.h"
#include "CDlgSelFolder.h"
#include "CFaxTree.h"
#include "CReportList.h"
#include "CServer.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "TestFolders.h"
#include "TestModal.h"
#include "TreeItemData.h"
#include "UiString.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>


namespace {

template <typename T>
T* Item(QWidget* dialog, int id)
{
    // A control's object name is its id in decimal, such as "1163". An id that exists under
    // another widget type gives null just like an unknown one.
    return dialog->findChild<T*>(QString::number(id));
}

// Returns only when the button's work is done. If that work runs a modal dialog, the call lasts
// until the dialog closes, so a handler for it must be registered before the click.
void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton);
}

// Selects the folder's item in a tree; -1 leaves nothing selected.
void Select(CFaxTree* tree, int folderId)
{
    // Folder 0 is the root item and can be selected like the others. An id the tree does not hold
    // also ends in no selection, since FindFolderItem gives null for it.
    tree->setCurrentItem(folderId < 0 ? nullptr : tree->FindFolderItem(folderId));
}

// Gives each test its own database, a current user and three user folders: one chain below the
// inbox and one folder below the fax hall. Message boxes are recorded instead of shown.
class FolderDialogsTest : public ::testing::Test {
protected:
    int orders = 0;     // user folder under the inbox
    int year = 0;       // user folder under orders
    int hallFolder = 0; // user folder under the fax hall
    // Recorded boxes as caption|text|flags in hex. Loops clear it on each pass, so that a
    // comparison sees one dialog's boxes only.
    QStringList boxes;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
        DialogBuilder::SetTextSource(LoadUiString);
        // Answers IDOK without showing anything, so a refusal does not block the click that caused
        // it. The lambda holds this fixture until TearDown removes it.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
            return IDOK;
        });
        UserInfo_s user;
        user.SUserID = 7;
        user.SUserName = QStringLiteral("张三");
        CServer::SetUserInfo(user, true);
        // The order matters, because orders is the parent id for the next call. With these three
        // folders in place the next user folder is expected to be 104.
        orders = AddUserFolder(1, QStringLiteral("Orders"));
        year = AddUserFolder(orders, QStringLiteral("2026"));
        hallFolder = AddUserFolder(6, QStringLiteral("大厅分组"));
    }

    void TearDown() override
    {
        MsgBox::setHandler(nullptr);
        CClientDBManager::Disconnect();
    }


    // The entry that the handler records for a box with this text id and flags 0x30.
    static QString Box(unsigned int textId)
    {
        return QStringLiteral("提示|") + LoadUiString(textId) + QStringLiteral("|30");
    }
};

TEST_F(FolderDialogsTest, NewFolderRefusesInOrderAndCreatesTheRowAndTheMainTreeItem)
{
    CFaxTree mainTree(true);
    ASSERT_TRUE(mainTree.BuildFolderTree());
    // Creating a folder goes through the tree GetMainTree returns, so the test first makes sure
    // that it is this one.
    ASSERT_EQ(CFaxTree::GetMainTree(), &mainTree);
    // 303 characters with a distinct ending, so a name cut short anywhere would fail the
    // comparisons with the row and the tree item.
    const QString longName = QString(300, QChar(0x6587)) + QStringLiteral("end");
    struct Case {
        int select;           // -1 nothing, 0 the root
        QString name;
        unsigned int message; // 0: created
        // Whether the refusal puts the cursor back in the name box: true where the name is at
        // fault, false where the chosen parent is.
        bool focusName;
    };
    // The parent is checked before the name: nothing selected and an empty name gives 1905, not
    // 1906. Names are compared without regard to case, "ORDERS" against "Orders", but only among
    // folders of the same parent, so "Orders" is free under 23. A name of two blanks counts as a
    // name and is kept as it is.
    const Case cases[] = {
        {-1, QStringLiteral("A"), 1905, false},
        {0, QStringLiteral("A"), 1905, false},
        {-1, QString(), 1905, false},
        {1, QString(), 1906, true},
        {1, QStringLiteral("a|b"), 1907, true},
        {1, QStringLiteral("|"), 1907, true},
        {6, QStringLiteral("A"), 1909, false},
        {hallFolder, QStringLiteral("A"), 1909, false},
        {7, QStringLiteral("A"), 1909, false},
        {8, QStringLiteral("A"), 1909, false},
        {3, QStringLiteral("A"), 1909, false},
        {1, QStringLiteral("Orders"), 1908, true},
        {1, QStringLiteral("ORDERS"), 1908, true},
        {orders, QStringLiteral("2026"), 1908, true},
        {1, QStringLiteral("收据"), 0, false},
        {23, QStringLiteral("Orders"), 0, false},
        {year, QStringLiteral("一月"), 0, false},
        {11, QStringLiteral("审批"), 0, false},
        {4, longName, 0, false},
        {1, QStringLiteral("  "), 0, false},
    };
    // Folders created by one case stay in the database and in the main tree for the next, so the
    // counts and the expected id are taken afresh on each pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString() + " under " + std::to_string(c.select));
        boxes.clear();
        std::vector<FolderInf_s> before;
        CDBFolder::GetFolders(before);
        // One past the highest id in use. This holds because SetUp has already made user folders,
        // which start above 100.
        const int expectedId = int(CDBFolder::GetMaxFolderID()) + 1;
        CDlgNewFolder dialog(0);
        dialog.show();
        dialog.activateWindow();
        // hasFocus is true only in the active window, so the focus check below would fail without
        // this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Select(dialog.Tree(), c.select);
        auto* edit = Item<QLineEdit>(&dialog, 1163);
        // insert replaces any selected text and validates the result, which is closer to typing
        // than setText.
        edit->insert(c.name);
        Click(&dialog, IDOK);
        std::vector<FolderInf_s> after;
        CDBFolder::GetFolders(after);
        // A refusal raises exactly one box, leaves the dialog open with the typed name in it, and
        // adds neither a row nor a tree item.
        if (c.message != 0) {
            EXPECT_EQ(boxes, QStringList{Box(c.message)});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(edit->text(), c.name);
            if (c.focusName) {
                EXPECT_TRUE(edit->hasFocus());
            }
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(mainTree.FindFolderItem(expectedId), nullptr);
            continue;
        }
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetNewFolderID(), expectedId);
        EXPECT_EQ(dialog.GetFolderName(), c.name);
        // Fatal, because the checks below read the new row and would mean nothing without it.
        ASSERT_EQ(after.size(), before.size() + 1);
        FolderInf_s row;
        ASSERT_TRUE(CDBFolder::GetFolder(expectedId, row));
        EXPECT_EQ(row.ParentID, c.select);
        // A folder made here is a user folder, so it is stored as one that may be changed.
        EXPECT_TRUE(row.CanModi);
        EXPECT_EQ(row.FolderName, c.name);
        EXPECT_TRUE(row.Remark.isEmpty());
        // The main tree is not rebuilt by the test, so the item found here was put in by the
        // dialog itself.
        QTreeWidgetItem* item = mainTree.FindFolderItem(expectedId);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), c.name);
        QTreeWidgetItem* parent = mainTree.FindFolderItem(c.select);
        EXPECT_EQ(item->parent(), parent);
        // The new item goes behind its siblings, and the parent is opened so that it can be seen.
        EXPECT_EQ(parent->indexOfChild(item), parent->childCount() - 1);
        EXPECT_TRUE(parent->isExpanded());
    }
}

TEST_F(FolderDialogsTest, NewFolderIdsFollowTheHighestFolder)
{
    CFaxTree mainTree(true);
    ASSERT_TRUE(mainTree.BuildFolderTree());
    // User folders are numbered above 100 even when a lower user id exists; after that, one past
    // the highest.
    struct Case {
        int existing;
        int expected;
    };
    // SetUp leaves 103 as the highest id. Adding 30 does not raise it, so the new folder is 104;
    // 130 is then the highest and gives 131, and 500 gives 501. The cases build on each other and
    // cannot be reordered.
    const Case cases[] = {{30, 104}, {130, 131}, {500, 501}};
    for (const Case& c : cases) {
        FolderInf_s folder;
        folder.FolderID = c.existing;
        folder.ParentID = 1;
        folder.FolderName = QStringLiteral("f") + QString::number(c.existing);
        ASSERT_EQ(int(CDBFolder::AddFolder(folder)), c.existing);
        // Keeps the main tree in step with the row just written, as it was built before that row
        // existed.
        mainTree.AddFolderItem(mainTree.FindFolderItem(1), folder.FolderName, c.existing);
        // Passing 1 opens the dialog with the inbox already selected, so the test needs no
        // selection of its own before OK.
        CDlgNewFolder dialog(1);
        dialog.show();
        Item<QLineEdit>(&dialog, 1163)->insert(QStringLiteral("n") + QString::number(c.expected));
        Click(&dialog, IDOK);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.existing;
        EXPECT_EQ(dialog.GetNewFolderID(), c.expected) << c.existing;
    }
}

TEST_F(FolderDialogsTest, NewFolderWithoutTheMainTreeChangesNothing)
{
    // The precondition of this test: with no main tree, OK has nowhere to put the new item. It
    // then raises no box, keeps the dialog open and writes no row.
    ASSERT_EQ(CFaxTree::GetMainTree(), nullptr);
    CDlgNewFolder dialog(orders);
    dialog.show();
    // The initial parent is selected, and its branch open.
    ASSERT_NE(dialog.Tree()->currentItem(), nullptr);
    EXPECT_EQ(dialog.Tree()->GetSelectedFolderID(), orders);
    EXPECT_TRUE(dialog.Tree()->currentItem()->isExpanded());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择文档夹"));
    EXPECT_EQ(Item<QLabel>(&dialog, 1513)->text(), QStringLiteral("文件夹名称(&N):"));
    EXPECT_EQ(Item<QLabel>(&dialog, 1514)->text(), QStringLiteral("选择文件夹:"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDCANCEL)->text(), QStringLiteral("取消"));
    Item<QLineEdit>(&dialog, 1163)->insert(QStringLiteral("三月"));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgNewFolder")));
    // Counted before the click, so that a row written without its tree item would show up.
    std::vector<FolderInf_s> before;
    CDBFolder::GetFolders(before);
    Click(&dialog, IDOK);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    std::vector<FolderInf_s> after;
    CDBFolder::GetFolders(after);
    EXPECT_EQ(after.size(), before.size());

    // Opened without a folder: nothing is selected, not even the root.
    CDlgNewFolder none(0);
    none.show();
    // Folder 0 as the start value means no folder here, although 0 is also the root's id in the
    // tree.
    EXPECT_EQ(none.Tree()->currentItem(), nullptr);
    Click(&none, IDCANCEL);
    EXPECT_EQ(none.result(), QDialog::Rejected);
    // 0 says that no folder was made, which a caller can tell from a real id because new folders
    // are numbered above 100.
    EXPECT_EQ(none.GetNewFolderID(), 0);
}

TEST_F(FolderDialogsTest, NewFolderWhoseRowCannotBeWrittenLeavesNoTreeItem)
{
    CFaxTree mainTree(true);
    ASSERT_TRUE(mainTree.BuildFolderTree());
    CDlgNewFolder dialog(orders);
    dialog.show();
    Item<QLineEdit>(&dialog, 1163)->insert(QStringLiteral("五月"));
    // Taken while the database is still connected, for comparison with the tree after the failed
    // write.
    const int children = mainTree.FindFolderItem(orders)->childCount();
    // The database is gone by the time OK is pressed: the row cannot be written.
    CClientDBManager::Disconnect();
    Click(&dialog, IDOK);
    // The failure keeps the dialog open and its id at 0, and the main tree gains no item that has
    // no row behind it. TearDown disconnects a second time after this test.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetNewFolderID(), 0);
    EXPECT_EQ(mainTree.FindFolderItem(orders)->childCount(), children);
}

TEST_F(FolderDialogsTest, SelFolderGivesTheChosenFolderAndItsTopFolder)
{
    struct Case {
        int select;
        int folder;
        int top;
    };
    // The top folder is the ancestor directly below the root. The folder 2026 leads through Orders
    // to 1, 12 leads to 10 and 20 to 18, while 1, 22 and 23 are their own top. No selection and
    // the root both count as no folder.
    const Case cases[] = {
        {-1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {4, 4, 1}, {year, year, 1}, {12, 12, 10}, {hallFolder, hallFolder, 6},
        {22, 22, 22}, {23, 23, 23}, {20, 20, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        boxes.clear();
        CDlgSelFolder dialog;
        dialog.show();
        Select(dialog.Tree(), c.select);
        Click(&dialog, IDOK);
        // Without a folder the dialog raises 1910 and stays open, and both ids remain 0.
        if (c.folder == 0) {
            EXPECT_EQ(boxes, QStringList{Box(1910)});
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        EXPECT_EQ(dialog.GetFolderID(), c.folder);
        EXPECT_EQ(dialog.GetTopFolderID(), c.top);
    }

    CDlgSelFolder cancelled;
    cancelled.show();
    // A folder is selected before Cancel, so the zeros below show that the ids are taken over only
    // by OK.
    Select(cancelled.Tree(), 4);
    Click(&cancelled, IDCANCEL);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.GetFolderID(), 0);
    EXPECT_EQ(cancelled.GetTopFolderID(), 0);
}

TEST_F(FolderDialogsTest, SelFolderNewButtonMakesAFolderAndRebuildsTheTree)
{
    // The new-folder dialog creates nothing when there is no main tree, so one has to exist for
    // the second half of this test.
    CFaxTree mainTree(true);
    ASSERT_TRUE(mainTree.BuildFolderTree());
    CDlgSelFolder dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("移动到"));
    EXPECT_EQ(Item<QLabel>(&dialog, 1525)->text(), QStringLiteral("选择文件夹(&S):"));
    EXPECT_EQ(Item<QPushButton>(&dialog, 1137)->text(), QStringLiteral("新建(&N)"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDCANCEL)->text(), QStringLiteral("取消"));
    Select(dialog.Tree(), year);
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgSelFolder")));

    // Nothing selected: the new-folder dialog opens without a folder selected; cancelling it
    // leaves the tree as it was.
    Select(dialog.Tree(), -1);
    bool sawNone = false;
    // Registered before the click, because the click does not return while the new-folder dialog
    // is open. The lambda runs inside that click, so the local it captures by reference is still
    // alive.
    OnNextModal<CDlgNewFolder>([&sawNone](CDlgNewFolder* open) {
        sawNone = open->Tree()->currentItem() == nullptr;
        open->reject();
    });
    // The item's address serves as a marker: finding the same one after the cancelled dialog shows
    // that the tree was not rebuilt.
    QTreeWidgetItem* before = dialog.Tree()->FindFolderItem(orders);
    Click(&dialog, 1137);
    EXPECT_TRUE(sawNone);
    EXPECT_EQ(dialog.Tree()->FindFolderItem(orders), before);

    // A folder made on the way shows in the picker's tree, each folder once.
    Select(dialog.Tree(), orders);
    int made = 0;
    OnNextModal<CDlgNewFolder>([&made](CDlgNewFolder* open) {
        open->findChild<QLineEdit*>(QStringLiteral("1163"))->insert(QStringLiteral("四月"));
        Click(open, IDOK);
        // Read here, while the new-folder dialog still exists; after the click only this copy is
        // left.
        made = open->GetNewFolderID();
    });
    Click(&dialog, 1137);
    // Fatal, since 0 would mean that no folder was made and the lookups below would be pointless.
    ASSERT_GT(made, 0);
    QTreeWidgetItem* item = dialog.Tree()->FindFolderItem(made);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("四月"));
    // The tree item's data role holds the folder id, so the parent can be checked by id instead of
    // by its text.
    EXPECT_EQ(item->parent()->data(0, TreeItemDataRole).toInt(), orders);
    // A rebuild that did not empty the tree first would leave two roots, and Orders would have
    // more than its two children, 2026 and 四月.
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.Tree()->FindFolderItem(orders)->childCount(), 2);
    EXPECT_NE(mainTree.FindFolderItem(made), nullptr);
    // Selected afresh after the rebuild, to show that the new folder can be picked at once; its
    // top folder is 1, by way of Orders.
    Select(dialog.Tree(), made);
    Click(&dialog, IDOK);
    EXPECT_EQ(dialog.GetFolderID(), made);
    EXPECT_EQ(dialog.GetTopFolderID(), 1);
}

TEST_F(FolderDialogsTest, RenameShowsTheNameAndHandsBackWhatWasTyped)
{
    CDlgRename dialog;
    // Set before show, since the edit box takes its text from here when the dialog opens.
    dialog.m_strName = QStringLiteral("Orders");
    dialog.show();
    auto* edit = Item<QLineEdit>(&dialog, 2122);
    EXPECT_EQ(edit->text(), QStringLiteral("Orders"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("文件夹重命名"));
    EXPECT_EQ(Item<QLabel>(&dialog, 2123)->text(), QStringLiteral("文件夹名:"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDCANCEL)->text(), QStringLiteral("取消"));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgRename")));
    edit->setText(QStringLiteral("订单"));
    Click(&dialog, IDOK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The typed name comes back in the same member that supplied the old one, and only on OK; the
    // cancelled dialog below keeps "Orders".
    EXPECT_EQ(dialog.m_strName, QStringLiteral("订单"));
    EXPECT_TRUE(boxes.isEmpty());

    CDlgRename cancelled;
    cancelled.m_strName = QStringLiteral("Orders");
    cancelled.show();
    Item<QLineEdit>(&cancelled, 2122)->setText(QStringLiteral("x"));
    Click(&cancelled, IDCANCEL);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.m_strName, QStringLiteral("Orders"));
}

TEST_F(FolderDialogsTest, SelDataAcceptsOnlyARangeInOrder)
{
    // A fixed time with one-digit month, day, hour and minute, so that the zero padding of the
    // results is tested too.
    const QDateTime base(QDate(2026, 3, 7), QTime(9, 5, 0));
    struct Case {
        int startOffset; // seconds from base
        int endOffset;
        bool accepted;
    };
    // Both ends may be equal, and one second in the wrong order is enough for a refusal: 3600 to
    // 3599. The distance is not limited by these cases: 40 days from 7 March ends on 16 April.
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {-86400, 0, true}, {0, 86400 * 40, true}, {3600, 3599, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startOffset) + ".." + std::to_string(c.endOffset));
        boxes.clear();
        CDlgSelData dialog;
        dialog.show();
        auto* start = Item<QDateTimeEdit>(&dialog, 1216);
        auto* end = Item<QDateTimeEdit>(&dialog, 1217);
        start->setDateTime(base.addSecs(c.startOffset));
        end->setDateTime(base.addSecs(c.endOffset));
        Click(&dialog, IDOK);
        if (c.accepted) {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // The results are padded text, unlike the picker's own display, which shows month and
            // day without a leading zero.
            EXPECT_EQ(dialog.GetStartTime(), base.addSecs(c.startOffset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            EXPECT_EQ(dialog.GetEndTime(), base.addSecs(c.endOffset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        } else {
            EXPECT_EQ(boxes, QStringList{Box(1913)});
            EXPECT_TRUE(dialog.isVisible());
            // A refused range is not handed back, not even in part: both texts stay empty.
            EXPECT_TRUE(dialog.GetStartTime().isEmpty());
            EXPECT_TRUE(dialog.GetEndTime().isEmpty());
        }
    }
    CDlgSelData accepted;
    accepted.show();
    Item<QDateTimeEdit>(&accepted, 1216)->setDateTime(base);
    Item<QDateTimeEdit>(&accepted, 1217)->setDateTime(base.addSecs(1));
    Click(&accepted, IDOK);
    // Compared with literal text, so that the format is checked without relying on the toString
    // call used in the loop.
    EXPECT_EQ(accepted.GetStartTime(), QStringLiteral("2026-03-07 09:05:00"));
    EXPECT_EQ(accepted.GetEndTime(), QStringLiteral("2026-03-07 09:05:01"));
}

TEST_F(FolderDialogsTest, SelDataOpensAtTheCurrentTime)
{
    // One second of slack on either side, because a picker may hold the time without its
    // milliseconds and would then lie slightly before the moment it was opened.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CDlgSelData dialog;
    dialog.show();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("下载历史记录"));
    EXPECT_EQ(Item<QLabel>(&dialog, 1519)->text(), QStringLiteral("起始时间:"));
    EXPECT_EQ(Item<QLabel>(&dialog, 1520)->text(), QStringLiteral("结束时间:"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDCANCEL)->text(), QStringLiteral("取消"));
    for (int id : {1216, 1217}) {
        auto* picker = Item<QDateTimeEdit>(&dialog, id);
        EXPECT_EQ(picker->displayFormat(), QStringLiteral("yyyy-M-d   HH:mm:ss"));
        EXPECT_GE(picker->dateTime(), before);
        EXPECT_LE(picker->dateTime(), after);
    }
    // Fixed times replace the current ones, so that the saved picture does not change from run to
    // run.
    Item<QDateTimeEdit>(&dialog, 1216)->setDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0)));
    Item<QDateTimeEdit>(&dialog, 1217)->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 30, 0)));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgSelData")));
    Click(&dialog, IDCANCEL);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Both pickers hold a valid range here, so the empty results come from Cancel alone.
    EXPECT_TRUE(dialog.GetStartTime().isEmpty());
    EXPECT_TRUE(dialog.GetEndTime().isEmpty());
}

TEST_F(FolderDialogsTest, DelPageRowsChecksAndResult)
{
    struct Case {
        int pages;
        bool saveMode;
        std::vector<int> tick;   // rows whose check is toggled before OK
        // These clicks come before the single ticks, so a case can clear or fill the list first
        // and then change rows one by one.
        int selectAllClicks;     // clicks on the select-all box before the ticks
        unsigned int message;    // 0: accepted
        std::vector<int> result;
    };
    // Pages come back in row order, not tick order: {2, 0} gives 1 and 3. With four pages in
    // delete mode, one click turns the select-all box off and leaves the rows clear, then ticking
    // row 3 gives page 4. Nothing ticked is refused with 2162 in save mode before or after clicks,
    // and with 1991 in delete mode; an empty document is refused in the same way.
    const Case cases[] = {
        {3, true, {}, 0, 0, {1, 2, 3}},
        {3, false, {}, 0, 1991, {}},
        {3, true, {0, 1, 2}, 0, 2162, {}},
        {3, false, {2, 0}, 0, 0, {1, 3}},
        {3, true, {1}, 0, 0, {1, 3}},
        {3, true, {}, 1, 2162, {}},
        {3, true, {}, 2, 0, {1, 2, 3}},
        {3, false, {}, 2, 0, {1, 2, 3}},
        {4, false, {3}, 1, 0, {4}},
        {1, true, {}, 0, 0, {1}},
        {0, true, {}, 0, 2162, {}},
        {0, false, {}, 0, 1991, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + (c.saveMode ? " save" : " delete"));
        boxes.clear();
        CDlgDelPage dialog(c.pages, c.saveMode);
        dialog.show();
        CReportList* list = dialog.PageList();
        auto* all = Item<QCheckBox>(&dialog, 2164);
        ASSERT_EQ(list->topLevelItemCount(), c.pages);
        // The select-all box starts checked in both modes, although the rows of delete mode start
        // clear. In delete mode it therefore takes two clicks, off and on again, to tick all
        // pages.
        EXPECT_TRUE(all->isChecked());
        for (int row = 0; row < c.pages; ++row) {
            EXPECT_EQ(list->topLevelItem(row)->checkState(0), c.saveMode ? Qt::Checked : Qt::Unchecked);
            EXPECT_TRUE(list->topLevelItem(row)->text(0).isEmpty());
            EXPECT_EQ(list->topLevelItem(row)->text(1), QString::number(row + 1));
        }
        // Clicks near the left edge, where the indicator is. A check box reacts only on its
        // indicator and label, and the middle of a wide one may lie beyond both.
        for (int i = 0; i < c.selectAllClicks; ++i)
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, 8));
        for (int row : c.tick) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            // Toggles instead of setting, so the same list of rows means unticking in save mode
            // and ticking in delete mode.
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        Click(&dialog, IDOK);
        if (c.message) {
            EXPECT_EQ(boxes, QStringList{Box(c.message)});
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        // Page numbers count from 1 while rows count from 0. After a refusal the list is empty.
        EXPECT_EQ(dialog.GetPages(), c.result);
    }
}

TEST_F(FolderDialogsTest, DelPageLooksByMode)
{
    CDlgDelPage save(5, true);
    save.show();
    EXPECT_EQ(save.windowTitle(), QStringLiteral("选择保存页"));
    CReportList* list = save.PageList();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("选择"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("页码"));
    EXPECT_EQ(list->columnWidth(0), 50);
    EXPECT_EQ(list->columnWidth(1), 70);
    EXPECT_EQ(Item<QCheckBox>(&save, 2164)->text(), QStringLiteral("全选"));
    EXPECT_EQ(Item<QPushButton>(&save, IDOK)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Item<QPushButton>(&save, IDCANCEL)->text(), QStringLiteral("取消"));
    // Clears one row so that the picture shows both a ticked and an unticked page.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(SaveScreen(&save, QStringLiteral("CDlgDelPage")));
    Click(&save, IDCANCEL);
    EXPECT_EQ(save.result(), QDialog::Rejected);
    // Four pages are still ticked at this point, so the empty result shows that Cancel hands back
    // none of them.
    EXPECT_TRUE(save.GetPages().empty());

    // The same dialog in delete mode: the flag changes its title and the starting state of the
    // rows.
    CDlgDelPage remove(3, false);
    remove.show();
    EXPECT_EQ(remove.windowTitle(), QStringLiteral("删页"));
    EXPECT_TRUE(SaveScreen(&remove, QStringLiteral("CDlgDelPage-delete")));
}

} // namespace
