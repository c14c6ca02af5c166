// The main window's folder commands over a real user database: which are enabled for which
// folder, and what new, delete, rename, move and copy leave in the folder and fax tables, the
// tree and the list; and, on a disk that fills, how these and the list's commands that change
// several faxes stop at the first change refused.
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CDlgNewFolder.h"
#include "CDlgRename.h"
#include "CDlgSelFolder.h"
#include "CFaxListCommands.h"
#include "CFaxManager.h"
#include "CFaxTree.h"
#include "CFolderCommands.h"
#include "CMainFrame.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CSoundPlayer.h"
#include "CToviFaxCView.h"
#include "CommonPaths.h"
#include "DatabaseWriteHook.h"
#include "DialogBuilder.h"
#include "FaxListWindows.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "MainFrameServices.h"
#include "MainWindowPanes.h"
#include "SaveScreen.h"
#include "TestFolders.h"
#include "TestModal.h"
#include "TreeItemData.h"
#include "UiString.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {

enum {
    ID_NEW_FOLDER = 32789,
    ID_DELETE_FOLDER = 32839,
    ID_RENAME_FOLDER = 32878,
    ID_MOVE_FOLDER_FAXES = 32799,
    ID_COPY_FOLDER_FAXES = 32798,
};

// The folder picker chooses folderId (or is cancelled with -1).
void PickFolder(int folderId)
{
    OnNextModal<CDlgSelFolder>([folderId](CDlgSelFolder* picker) {
        if (folderId < 0) {
            picker->reject();
            return;
        }
        picker->Tree()->setCurrentItem(picker->Tree()->FindFolderItem(folderId));
        QTest::mouseClick(picker->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
}

std::vector<Record_s> FaxesIn(int folderId)
{
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs, folderId);
    return recs;
}

size_t AllFaxCount()
{
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs);
    return recs.size();
}

class FolderCommandsTest : public ::testing::Test {
protected:
    int orders = 0;      // under the inbox, three faxes (two unread)
    int year = 0;        // under orders, one fax
    int quarter = 0;     // under year, one fax
    int sentArchive = 0; // under the sent folder, two faxes
    int hallFolder = 0;  // under the fax hall
    QStringList boxes;
    int answer = IDYES;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<MainWindowPanes> panes;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
        DialogBuilder::SetTextSource(LoadUiString);
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
            return (flags & MB_TYPEMASK) == MB_YESNO ? answer : IDOK;
        });
        CSoundPlayer::SetFactory([] { return std::unique_ptr<CSoundPlayer>(); });
        GetPreferences()->m_nCloseMode = 1;
        GetPreferences()->m_nTrayMinimise = 0;
        UserInfo_s user;
        user.SUserID = 7;
        user.SUserName = QStringLiteral("张三");
        CServer::SetUserInfo(user, true);

        orders = AddUserFolder(1, QStringLiteral("Orders"));
        year = AddUserFolder(orders, QStringLiteral("2026"));
        quarter = AddUserFolder(year, QStringLiteral("一季度"));
        sentArchive = AddUserFolder(18, QStringLiteral("Archive"));
        hallFolder = AddUserFolder(6, QStringLiteral("大厅分组"));
        AddFax(orders, false, QStringLiteral("order 1"));
        AddFax(orders, true, QStringLiteral("order 2"));
        AddFax(orders, false, QStringLiteral("order 3"));
        AddFax(year, false, QStringLiteral("year"));
        AddFax(quarter, true, QStringLiteral("quarter"));
        AddFax(sentArchive, true, QStringLiteral("sent 1"));
        AddFax(sentArchive, true, QStringLiteral("sent 2"));
        AddFax(1, false, QStringLiteral("inbox"));

        GetMainFrameServices() = {};
        panes = std::make_unique<MainWindowPanes>();
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(panes->Attach());
        ASSERT_NE(CFaxTree::GetMainTree(), nullptr);
        CFaxManager::LoadFolders();
        boxes.clear();
    }

    void TearDown() override
    {
        frame.reset();
        panes.reset();
        GetMainFrameServices() = {};
        CSoundPlayer::SetFactory(nullptr);
        DeletePreferences();
        MsgBox::setHandler(nullptr);
        CClientDBManager::Disconnect();
    }


    static void AddFax(int folderId, bool read, const QString& title)
    {
        Record_s rec;
        rec.FolderID = folderId;
        rec.SubType = read ? 1 : 0;
        rec.Title = title;
        rec.TargetNum = QStringLiteral("01088886666");
        rec.PageNum = 2;
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }

    static CFaxTree* Tree() { return CFaxTree::GetMainTree(); }

    // A user folder the tree shows at once, as the new-folder dialog adds one.
    static int ShownFolder(int parentId, const QString& name)
    {
        const int id = AddUserFolder(parentId, name);
        Tree()->AddFolderItem(Tree()->FindFolderItem(parentId), name, id);
        return id;
    }

    // Selects the folder in the main tree (-1: nothing); the list then shows its faxes.
    static void Select(int folderId)
    {
        Tree()->setCurrentItem(folderId < 0 ? nullptr : Tree()->FindFolderItem(folderId));
    }

    // What a move or copy starts from: the faxes of the source, the count in the target, all.
    struct Before {
        std::vector<Record_s> source;
        size_t inTarget = 0;
        size_t faxes = 0;
    };
    // Runs the command on the source folder (-1: nothing selected) with the picker choosing the
    // target (-1: cancelled).
    Before RunFolderCommand(int commandId, int source, int target)
    {
        boxes.clear();
        Select(source);
        Before before;
        if (source >= 0)
            before.source = FaxesIn(source);
        if (target >= 0)
            before.inTarget = FaxesIn(target).size();
        before.faxes = AllFaxCount();
        if (source >= 0)
            PickFolder(target);
        frame->OnCommand(commandId);
        return before;
    }

    static QString Box(unsigned int textId, unsigned int flags = 0x30)
    {
        return QStringLiteral("提示|") + LoadUiString(textId) + QLatin1Char('|') + QString::number(flags, 16);
    }
};

} // namespace

TEST(FolderCommandRules, EditAndMoveRules)
{
    struct Case {
        bool selected;
        int folder;
        int top;
        bool edit;
        bool move;
    };
    const Case cases[] = {
        {false, 0, 0, false, true},   {true, 0, 0, false, true},     {true, 1, 1, false, true},
        {true, 4, 1, false, true},    {true, 23, 23, false, true},   {true, 22, 22, false, true},
        {true, 101, 1, true, true},   {true, 102, 18, true, true},   {true, 24, 21, true, true},
        {true, 6, 6, false, false},   {true, 103, 6, true, false},   {true, 8, 7, false, false},
        {true, 10, 10, false, false}, {true, 12, 10, false, false},  {true, 104, 10, true, false},
        {true, 19, 18, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFolderCommands::CanEditFolder(c.selected, c.folder), c.edit) << c.folder;
        EXPECT_EQ(CFolderCommands::CanMoveFolderFaxes(c.selected, c.top), c.move) << c.folder;
    }
}

TEST_F(FolderCommandsTest, CommandsAreEnabledByTheSelectedFolder)
{
    struct Case {
        int select; // -1 nothing, 0 the root
        bool edit;
        bool move;
    };
    const Case cases[] = {
        {-1, false, true}, {0, false, true},  {1, false, true},  {3, false, true},  {6, false, false},
        {8, false, false}, {11, false, false}, {18, false, true}, {23, false, true},
        {orders, true, true}, {quarter, true, true}, {sentArchive, true, true}, {hallFolder, true, false},
    };
    for (const Case& c : cases) {
        Select(c.select);
        EXPECT_TRUE(frame->IsCommandEnabled(ID_NEW_FOLDER)) << c.select;
        EXPECT_EQ(frame->IsCommandEnabled(ID_DELETE_FOLDER), c.edit) << c.select;
        EXPECT_EQ(frame->IsCommandEnabled(ID_RENAME_FOLDER), c.edit) << c.select;
        EXPECT_EQ(frame->IsCommandEnabled(ID_MOVE_FOLDER_FAXES), c.move) << c.select;
        EXPECT_EQ(frame->IsCommandEnabled(ID_COPY_FOLDER_FAXES), c.move) << c.select;
    }
    // A disabled command does nothing when it arrives anyway (from the tree's context menu).
    Select(1);
    frame->OnCommand(ID_DELETE_FOLDER);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_NE(Tree()->FindFolderItem(1), nullptr);
}

TEST_F(FolderCommandsTest, NewFolderStartsAtTheSelectedFolder)
{
    Select(year);
    int made = 0;
    int preselected = -1;
    OnNextModal<CDlgNewFolder>([&](CDlgNewFolder* dialog) {
        preselected = dialog->Tree()->GetSelectedFolderID();
        dialog->findChild<QLineEdit*>(QStringLiteral("1163"))->insert(QStringLiteral("二季度"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
        made = dialog->GetNewFolderID();
    });
    frame->OnCommand(ID_NEW_FOLDER);
    EXPECT_EQ(preselected, year);
    ASSERT_EQ(made, hallFolder + 1);
    FolderInf_s row;
    ASSERT_TRUE(CDBFolder::GetFolder(made, row));
    EXPECT_EQ(row.ParentID, year);
    EXPECT_EQ(row.FolderName, QStringLiteral("二季度"));
    ASSERT_NE(Tree()->FindFolderItem(made), nullptr);
    EXPECT_EQ(Tree()->FindFolderItem(made)->parent(), Tree()->FindFolderItem(year));

    // With nothing selected the dialog opens without a folder; cancelled, nothing is made.
    Select(-1);
    preselected = -1;
    OnNextModal<CDlgNewFolder>([&](CDlgNewFolder* dialog) {
        preselected = dialog->Tree()->currentItem() ? 1 : 0;
        dialog->reject();
    });
    frame->OnCommand(ID_NEW_FOLDER);
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(int(CDBFolder::GetMaxFolderID()), made);
}

TEST_F(FolderCommandsTest, DeleteFolderRemovesItsBranchAndKeepsItsFaxesAmongTheDeleted)
{
    const size_t faxes = AllFaxCount();
    std::vector<FolderInf_s> before;
    CDBFolder::GetFolders(before);

    Select(orders);
    answer = IDNO;
    frame->OnCommand(ID_DELETE_FOLDER);
    EXPECT_EQ(boxes, QStringList{Box(1668, 0x24)});
    std::vector<FolderInf_s> after;
    CDBFolder::GetFolders(after);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(Tree()->FindFolderItem(orders), nullptr);

    boxes.clear();
    answer = IDYES;
    frame->OnCommand(ID_DELETE_FOLDER);
    EXPECT_EQ(boxes, QStringList{Box(1668, 0x24)});
    CDBFolder::GetFolders(after);
    EXPECT_EQ(after.size(), before.size() - 3);
    for (int gone : {orders, year, quarter}) {
        FolderInf_s row;
        EXPECT_FALSE(CDBFolder::GetFolder(gone, row)) << gone;
        EXPECT_EQ(Tree()->FindFolderItem(gone), nullptr) << gone;
    }
    for (int kept : {1, sentArchive, hallFolder}) {
        FolderInf_s row;
        EXPECT_TRUE(CDBFolder::GetFolder(kept, row)) << kept;
        EXPECT_NE(Tree()->FindFolderItem(kept), nullptr) << kept;
    }
    // No fax is deleted: those of the deleted folders are now among the deleted faxes, with no
    // folder to go back to; the others stay where they were.
    EXPECT_EQ(AllFaxCount(), faxes);
    for (int gone : {orders, year, quarter})
        EXPECT_TRUE(FaxesIn(gone).empty()) << gone;
    QStringList deleted;
    for (const Record_s& rec : FaxesIn(23)) {
        deleted << rec.Title;
        EXPECT_EQ(rec.LastFolderID, 0) << rec.Title.toStdString();
    }
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{"order 1", "order 2", "order 3", "quarter", "year"}));
    EXPECT_EQ(FaxesIn(sentArchive).size(), 2u);
    EXPECT_EQ(FaxesIn(1).size(), 1u);
    // The deleted folder's caption counts the three unread faxes that came in.
    EXPECT_TRUE(Tree()->FindFolderItem(23)->text(0).endsWith(QLatin1String("(3)")))
        << Tree()->FindFolderItem(23)->text(0).toStdString();
}

TEST_F(FolderCommandsTest, RenameWritesTheRowAndTheCaption)
{
    Select(orders);
    EXPECT_EQ(Tree()->FindFolderItem(orders)->text(0), QStringLiteral("Orders(2)"));
    QString shown;
    OnNextModal<CDlgRename>([&shown](CDlgRename* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("2122"));
        shown = edit->text();
        edit->setText(QStringLiteral("订单"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    frame->OnCommand(ID_RENAME_FOLDER);
    EXPECT_EQ(shown, QStringLiteral("Orders"));
    FolderInf_s row;
    ASSERT_TRUE(CDBFolder::GetFolder(orders, row));
    EXPECT_EQ(row.FolderName, QStringLiteral("订单"));
    EXPECT_EQ(row.ParentID, 1);
    EXPECT_TRUE(row.CanModi);
    EXPECT_EQ(Tree()->FindFolderItem(orders)->text(0), QStringLiteral("订单(2)"));
    EXPECT_EQ(Tree()->IsItemBold(Tree()->FindFolderItem(orders)), TVIS_BOLD);

    // Cancelled: nothing changes.
    OnNextModal<CDlgRename>([](CDlgRename* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("2122"))->setText(QStringLiteral("x"));
        dialog->reject();
    });
    frame->OnCommand(ID_RENAME_FOLDER);
    ASSERT_TRUE(CDBFolder::GetFolder(orders, row));
    EXPECT_EQ(row.FolderName, QStringLiteral("订单"));
    EXPECT_EQ(Tree()->FindFolderItem(orders)->text(0), QStringLiteral("订单(2)"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FolderCommandsTest, MoveFolderFaxesRefusalsAndResults)
{
    struct Case {
        int source; // -1 nothing selected
        int target; // -1 the picker is cancelled
        unsigned int message;
    };
    const Case cases[] = {
        {-1, 23, 1669},
        {orders, -1, 0},
        {sentArchive, 22, 1671},
        {orders, 6, 1673},
        {orders, hallFolder, 1673},
        {orders, 8, 1673},
        {orders, 11, 1673},
        {orders, 3, 1673},
        {sentArchive, 8, 1673},
        {orders, orders, 1670},
        {1, 1, 1670},
        {orders, 22, 0},
        {22, year, 0},
        {sentArchive, 23, 0},
        {year, year, 1670},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        const auto [source, inTarget, faxes] = RunFolderCommand(ID_MOVE_FOLDER_FAXES, c.source, c.target);
        EXPECT_EQ(AllFaxCount(), faxes);
        if (c.message != 0) {
            EXPECT_EQ(boxes, QStringList{Box(c.message)});
            if (c.source >= 0) {
                EXPECT_EQ(FaxesIn(c.source).size(), source.size());
            }
            continue;
        }
        EXPECT_TRUE(boxes.isEmpty());
        if (c.target < 0) {
            EXPECT_EQ(FaxesIn(c.source).size(), source.size());
            continue;
        }
        EXPECT_TRUE(FaxesIn(c.source).empty());
        EXPECT_EQ(FaxesIn(c.target).size(), inTarget + source.size());
        for (const Record_s& moved : source) {
            Record_s rec;
            ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, moved.RecID));
            EXPECT_EQ(rec.FolderID, c.target);
            EXPECT_EQ(rec.Title, moved.Title);
            EXPECT_EQ(rec.SubType, moved.SubType);
        }
        // The list of the source folder is empty now, and the captions count afresh.
        EXPECT_EQ(GetMainListView()->Model()->rowCount(), 0);
        EXPECT_EQ(Tree()->IsItemBold(Tree()->FindFolderItem(c.source)), 0u);
    }
    EXPECT_EQ(Tree()->FindFolderItem(year)->text(0), QStringLiteral("2026(3)"));
    EXPECT_EQ(Tree()->FindFolderItem(orders)->text(0), QStringLiteral("Orders"));
}

TEST_F(FolderCommandsTest, CopyFolderFaxesRefusalsAndResults)
{
    struct Case {
        int source;
        int target;
        unsigned int message;
    };
    const Case cases[] = {
        {-1, 23, 1669},
        {orders, -1, 0},
        {sentArchive, 22, 1672},
        {orders, 6, 1674},
        {orders, hallFolder, 1674},
        {orders, 8, 1674},
        {orders, 11, 1674},
        {orders, 3, 1674},
        {1, 22, 0},
        {orders, year, 0},
        {orders, orders, 0},
        {sentArchive, sentArchive, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        const auto [source, inTarget, faxes] = RunFolderCommand(ID_COPY_FOLDER_FAXES, c.source, c.target);
        if (c.message != 0 || c.target < 0) {
            EXPECT_EQ(boxes, c.message ? QStringList{Box(c.message)} : QStringList());
            EXPECT_EQ(AllFaxCount(), faxes);
            continue;
        }
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(AllFaxCount(), faxes + source.size());
        const std::vector<Record_s> copies = FaxesIn(c.target);
        ASSERT_EQ(copies.size(), inTarget + source.size());
        // Every original is unchanged, and has one copy in the target with the same contents.
        for (const Record_s& original : source) {
            Record_s rec;
            ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, original.RecID));
            EXPECT_EQ(rec.FolderID, c.source);
            int same = 0;
            for (const Record_s& copy : copies) {
                if (copy.RecID != original.RecID && copy.Title == original.Title && copy.SubType == original.SubType &&
                    copy.TargetNum == original.TargetNum && copy.PageNum == original.PageNum)
                    ++same;
            }
            EXPECT_EQ(same, 1) << original.Title.toStdString();
        }
        // Copied into the folder shown, the copies appear in the list at once.
        const int rows = GetMainListView()->Model()->rowCount();
        EXPECT_EQ(rows, int(c.source == c.target ? 2 * source.size() : source.size()));
    }
    EXPECT_EQ(Tree()->FindFolderItem(orders)->text(0), QStringLiteral("Orders(4)"));
    EXPECT_EQ(Tree()->FindFolderItem(year)->text(0), QStringLiteral("2026(3)"));
    EXPECT_EQ(Tree()->FindFolderItem(22)->text(0), LoadUiString(1697) + QStringLiteral("(1)"));
}

// The edit menu's copy and move to a folder take the faxes chosen in the list when the command is
// given, not every fax of the folder (the folder's own menu does that): one of three, then two,
// through the folder dialog, whose new folder is the target and under which the list is filled
// again (its rows no longer chosen).
TEST_F(FolderCommandsTest, TheEditMenusCopyAndMoveTakeTheChosenFaxesOnly)
{
    CToviFaxCView* const list = GetMainListView();
    ASSERT_NE(list, nullptr);
    auto* const edit = frame->menuBar()->findChild<QMenu*>(QStringLiteral("2062"));
    ASSERT_NE(edit, nullptr);
    const auto item = [edit](unsigned int textId) -> QAction* {
        for (QAction* action : edit->actions())
            if (action->text() == LoadUiString(textId))
                return action;
        return nullptr;
    };
    const auto titlesIn = [](int folderId) {
        QStringList titles;
        for (const Record_s& rec : FaxesIn(folderId))
            titles << rec.Title;
        titles.sort();
        return titles;
    };
    struct Case {
        const char* name;
        unsigned int textId;   // 2069 move, 2068 copy
        QStringList chosen;
    };
    const Case cases[] = {
        {"move one", 2069, {"b"}},
        {"move two", 2069, {"a", "c"}},
        {"copy one", 2068, {"b"}},
        {"copy two", 2068, {"a", "c"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QStringLiteral("e%1").arg(++run);
        const int source = ShownFolder(1, tag);
        for (const char* name : {"a", "b", "c"})
            AddFax(source, true, tag + QLatin1String(name));
        QStringList chosen;
        for (const QString& name : c.chosen)
            chosen << tag + name;
        Select(source);
        ASSERT_EQ(list->Model()->rowCount(), 3);
        QItemSelection rows;
        for (int row = 0; row < list->Model()->rowCount(); ++row) {
            Record_s rec;
            ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, list->Model()->RecIdAt(row)));
            if (chosen.contains(rec.Title))
                rows.select(list->Model()->index(row, 0), list->Model()->index(row, 0));
        }
        list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        int target = 0;
        bool reloaded = false;
        OnNextModal<CDlgSelFolder>([&](CDlgSelFolder* picker) {
            OnNextModal<CDlgNewFolder>([&](CDlgNewFolder* dialog) {
                dialog->Tree()->setCurrentItem(dialog->Tree()->FindFolderItem(1));
                dialog->findChild<QLineEdit*>(QStringLiteral("1163"))->insert(tag + QStringLiteral("to"));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
                target = dialog->GetNewFolderID();
            });
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("1137")), Qt::LeftButton);
            // The list shows the folder afresh meanwhile: no row is chosen any more.
            Select(-1);
            Select(source);
            QVector<int> selected;
            list->GetSelectedRecIDs(selected);
            reloaded = selected.isEmpty() && list->Model()->rowCount() == 3;
            picker->Tree()->setCurrentItem(picker->Tree()->FindFolderItem(target));
            QTest::mouseClick(picker->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
        });
        emit edit->aboutToShow();
        QAction* const command = item(c.textId);
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        ASSERT_GT(target, 0) << "a new folder made in the dialog";
        EXPECT_TRUE(reloaded);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

        QStringList all{tag + "a", tag + "b", tag + "c"};
        QStringList left = all;
        if (c.textId == 2069) {
            for (const QString& name : chosen)
                left.removeAll(name);
            for (const Record_s& rec : FaxesIn(target))
                EXPECT_EQ(rec.LastFolderID, source) << rec.Title.toStdString();
        }
        EXPECT_EQ(titlesIn(source), left);
        EXPECT_EQ(titlesIn(target), chosen);
        // As the list shows them, filled again.
        Select(-1);
        Select(source);
        EXPECT_EQ(list->Model()->rowCount(), int(left.size()));
        Select(target);
        EXPECT_EQ(list->Model()->rowCount(), int(chosen.size()));
        if (run == 2)
            SaveScreen(frame.get(), QStringLiteral("CMainFrame-MovedTwoChosenFaxes"));
    }
}

// What the database holds of the folders and their faxes.
struct Stored {
    std::map<int, std::tuple<int, QString>> folders;
    std::map<int, std::tuple<int, int, int, QString>> faxes;
    bool operator==(const Stored& other) const { return folders == other.folders && faxes == other.faxes; }
};

Stored ReadStored()
{
    Stored stored;
    std::vector<FolderInf_s> folders;
    CDBFolder::GetFolders(folders);
    for (const FolderInf_s& folder : folders)
        stored.folders[folder.FolderID] = {folder.ParentID, folder.FolderName};
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs);
    for (const Record_s& rec : recs)
        stored.faxes[rec.RecID] = {rec.FolderID, rec.LastFolderID, rec.SubType, rec.Title};
    return stored;
}

// A change the database refuses (its disk full) is told once with the reason, and the tree and the
// list go on showing what is stored. One row for each folder command that changes records.
TEST_F(FolderCommandsTest, ChangesTheDatabaseRefusesAreToldAndTheTreeShowsWhatIsStored)
{
    const auto run = [this](int id) { return [this, id] { frame->OnCommand(id); }; };
    const auto pickThenRun = [this](int target, int id) {
        return [this, target, id] {
            PickFolder(target);
            frame->OnCommand(id);
        };
    };
    struct Case {
        const char* name;
        int select;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"new folder", orders,
         [this] {
             OnNextModal<CDlgNewFolder>([](CDlgNewFolder* dialog) {
                 dialog->findChild<QLineEdit*>(QStringLiteral("1163"))->insert(QStringLiteral("二季度"));
                 QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
                 // Refused, the dialog stays open for another try.
                 if (dialog->isVisible())
                     dialog->reject();
             });
             frame->OnCommand(ID_NEW_FOLDER);
         }},
        {"rename", orders,
         [this] {
             OnNextModal<CDlgRename>([](CDlgRename* dialog) {
                 dialog->findChild<QLineEdit*>(QStringLiteral("2122"))->setText(QStringLiteral("订单"));
                 QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
             });
             frame->OnCommand(ID_RENAME_FOLDER);
         }},
        {"delete a folder with its branch", orders, run(ID_DELETE_FOLDER)},
        {"delete a folder without a branch", quarter, run(ID_DELETE_FOLDER)},
        {"delete a folder without faxes", hallFolder, run(ID_DELETE_FOLDER)},
        {"move the faxes", orders, pickThenRun(sentArchive, ID_MOVE_FOLDER_FAXES)},
        {"copy the faxes", orders, pickThenRun(year, ID_COPY_FOLDER_FAXES)},
        {"copy the faxes into their own folder", orders, pickThenRun(orders, ID_COPY_FOLDER_FAXES)},
    };
    UserInfo_s user;
    user.LoginID = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const QString noSpace =
        FillUiText(LoadUiString(40422), {QDir::toNativeSeparators(QDir::cleanPath(GetUserDir(user)))});
    const QString refused = QStringLiteral("提示|") + FillUiText(LoadUiString(40421), {noSpace}) + QStringLiteral("|30");
    answer = IDYES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.select);
        boxes.clear();
        const Stored before = ReadStored();
        {
            FileSizeLimit diskFull(1024);
            ASSERT_TRUE(diskFull.Active());
            c.act();
        }
        EXPECT_EQ(boxes.isEmpty() ? QString() : boxes.back(), refused);
        EXPECT_EQ(boxes.count(refused), 1) << "told once for the command";
        EXPECT_TRUE(ReadStored() == before) << "the database refused every change";

        // The tree holds the stored folders, with their stored names and unread counts, and no other.
        for (const auto& stored : before.folders)
            EXPECT_NE(Tree()->FindFolderItem(stored.first), nullptr) << stored.first;
        for (int id : {1, 22, 23, orders, year, quarter, sentArchive}) {
            const QTreeWidgetItem* item = Tree()->FindFolderItem(id);
            if (!item)
                continue;
            const QString name = std::get<1>(before.folders.at(id));
            const int unread = CFaxManager::CountUnread(id);
            EXPECT_EQ(item->text(0), unread ? name + QStringLiteral("(%1)").arg(unread) : name) << id;
        }
        EXPECT_EQ(Tree()->FindFolderItem(hallFolder + 1), nullptr);
        EXPECT_EQ(Tree()->GetSelectedFolderID(), c.select);
        // The list shows the selected folder's faxes as stored.
        const std::vector<Record_s> shown = FaxesIn(c.select);
        EXPECT_EQ(GetMainListView()->Model()->rowCount(), int(shown.size()));
        for (const Record_s& rec : shown)
            EXPECT_GE(GetMainListView()->FindRowByRecID(rec.RecID), 0) << rec.RecID;
    }
}

namespace {

// The same over a disk of its own under the user's folders, mounted before the database opens,
// that a test fills at the moment it chooses.
class FolderCommandsFullDiskTest : public FolderCommandsTest {
protected:
    std::unique_ptr<FullDisk> disk;

    void SetUp() override
    {
        disk = std::make_unique<FullDisk>(qEnvironmentVariable("TOVIFAX_HOME"));
        ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
        FolderCommandsTest::SetUp();
    }

    void TearDown() override
    {
        GetFaxListWindows() = {};
        FolderCommandsTest::TearDown();
        disk.reset();
    }

};

// What the database holds under one name: the faxes of that subject and the folders of that name.
using Entries = std::multiset<std::tuple<char, int, int, int, int>>;

std::map<QString, Entries> StoredByName()
{
    std::map<QString, Entries> byName;
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs);
    for (const Record_s& rec : recs)
        byName[rec.Title].insert({'f', rec.RecID, rec.FolderID, rec.LastFolderID, rec.SubType});
    std::vector<FolderInf_s> folders;
    CDBFolder::GetFolders(folders);
    for (const FolderInf_s& folder : folders)
        byName[folder.FolderName].insert({'d', folder.FolderID, folder.ParentID, 0, 0});
    return byName;
}

// The names whose stored entries differ between the two.
QStringList ChangedNames(const std::map<QString, Entries>& before, const std::map<QString, Entries>& after)
{
    std::set<QString> names;
    for (const auto& entry : before)
        names.insert(entry.first);
    for (const auto& entry : after)
        names.insert(entry.first);
    QStringList changed;
    for (const QString& name : names) {
        const auto b = before.find(name);
        const auto a = after.find(name);
        if ((b == before.end()) != (a == after.end()) || (b != before.end() && b->second != a->second))
            changed << name;
    }
    return changed;
}

} // namespace

// Every command that changes several faxes or folders, of the list and of the folder tree, on a
// disk that fills as the second of three changes is written: the first stays made, the second is
// refused and told once with the reason, and the third is not even tried (the disk would have room
// again for it). The tree and the list show what is stored, already while the warning is read.
// With room all along, the same command makes all three changes and says nothing.
TEST_F(FolderCommandsFullDiskTest, EachChangeInOrderUntilTheFirstRefusalWhichIsToldOnce)
{
    CToviFaxCView* const list = GetMainListView();
    ASSERT_NE(list, nullptr);
    int target = 0;
    GetFaxListWindows().selectFolder = [&target](QWidget*, int& chosen, int& top) {
        chosen = target;
        top = 1;
        return true;
    };
    // Three faxes in a new folder under the inbox, added in the order the folder commands take
    // them; the list shows the newest first, and its commands take them in its order.
    const auto threeFaxes = [](const QString& folderName, const std::array<QString, 3>& names, int read,
                               bool listOrder = false) {
        const int folderId = ShownFolder(1, folderName);
        for (int i = 0; i < 3; ++i)
            AddFax(folderId, read != 0, names[listOrder ? 2 - i : i]);
        return folderId;
    };
    // The list shows the folder, with the rows of the named faxes selected at once.
    const auto showAndSelect = [list](int folderId, const std::array<QString, 3>& names) {
        // Shown afresh, with the faxes added since.
        Select(-1);
        Select(folderId);
        QItemSelection rows;
        for (int row = 0; row < list->Model()->rowCount(); ++row) {
            Record_s rec;
            CDBFaxRec::GetFaxRecByRecID(rec, list->Model()->RecIdAt(row));
            if (std::find(names.begin(), names.end(), rec.Title) != names.end())
                rows.select(list->Model()->index(row, 0), list->Model()->index(row, 0));
        }
        list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVector<int> ids;
        list->GetSelectedRecIDs(ids);
        QStringList selected;
        for (int id : ids) {
            Record_s rec;
            CDBFaxRec::GetFaxRecByRecID(rec, id);
            selected << rec.Title;
        }
        EXPECT_EQ(selected.join(QLatin1Char(' ')).toStdString(), names[0].toStdString() + ' ' + names[1].toStdString() + ' '
                                                                     + names[2].toStdString())
            << "rows in the order the faxes came";
    };
    // The tree shows the folder of the three faxes, and another under the inbox is chosen for them.
    const auto intoAnotherFolder = [&](const QString& tag, const std::array<QString, 3>& names) {
        const int from = threeFaxes(tag, names, 0);
        PickFolder(ShownFolder(1, tag + QStringLiteral("to")));
        Select(from);
    };
    const auto inList = [list](int id) { return [list, id] { list->OnCommand(id); }; };
    const auto inTree = [this](int id) { return [this, id] { frame->OnCommand(id); }; };
    struct Case {
        const char* name;
        // Makes what the command changes, named by the three names, and readies the command.
        std::function<void(const QString& tag, const std::array<QString, 3>& names)> prepare;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"mark read",
         [&](const QString& tag, const auto& names) { showAndSelect(threeFaxes(tag, names, 0, true), names); },
         inList(ID_FAX_MARKREAD)},
        {"mark unread",
         [&](const QString& tag, const auto& names) { showAndSelect(threeFaxes(tag, names, 1, true), names); },
         inList(ID_FAX_MARKUNREAD)},
        {"delete",
         [&](const QString& tag, const auto& names) { showAndSelect(threeFaxes(tag, names, 0, true), names); },
         inList(ID_FAX_DELETE)},
        {"restore",
         [&](const QString& tag, const auto& names) {
             const int folderId = threeFaxes(tag, names, 0, true);
             for (const Record_s& rec : FaxesIn(folderId)) {
                 Record_s deleted = rec;
                 deleted.FolderID = 23;
                 deleted.LastFolderID = folderId;
                 ASSERT_TRUE(CDBFaxRec::ModiFaxRec(deleted));
             }
             showAndSelect(23, names);
         },
         inList(ID_FAX_RESTORE)},
        {"move to a folder",
         [&](const QString& tag, const auto& names) {
             showAndSelect(threeFaxes(tag, names, 0, true), names);
             target = ShownFolder(1, tag + QStringLiteral("to"));
         },
         inList(ID_FAX_MOVETOFOLDER)},
        {"copy to a folder",
         [&](const QString& tag, const auto& names) {
             showAndSelect(threeFaxes(tag, names, 0, true), names);
             target = ShownFolder(1, tag + QStringLiteral("to"));
         },
         inList(ID_FAX_COPYTOFOLDER)},
        {"cut and paste",
         [&](const QString& tag, const auto& names) {
             showAndSelect(threeFaxes(tag, names, 0, true), names);
             list->OnCommand(ID_EDIT_CUT);
             Select(ShownFolder(1, tag + QStringLiteral("to")));
         },
         inList(ID_EDIT_PASTE)},
        {"copy and paste",
         [&](const QString& tag, const auto& names) {
             showAndSelect(threeFaxes(tag, names, 0, true), names);
             list->OnCommand(ID_EDIT_COPY);
             Select(ShownFolder(1, tag + QStringLiteral("to")));
         },
         inList(ID_EDIT_PASTE)},
        {"delete a folder with its faxes",
         [&](const QString& tag, const auto& names) { Select(threeFaxes(tag, names, 0)); },
         inTree(ID_DELETE_FOLDER)},
        {"delete a branch of folders",
         [&](const QString& tag, const auto& names) {
             // Children go before their parents: the deepest is deleted first.
             const int top = ShownFolder(1, names[2]);
             ShownFolder(ShownFolder(top, names[1]), names[0]);
             Select(top);
             Q_UNUSED(tag);
         },
         inTree(ID_DELETE_FOLDER)},
        {"move the faxes of a folder",
         intoAnotherFolder,
         inTree(ID_MOVE_FOLDER_FAXES)},
        {"copy the faxes of a folder",
         intoAnotherFolder,
         inTree(ID_COPY_FOLDER_FAXES)},
        {"copy the faxes of a folder into it",
         [&](const QString& tag, const auto& names) {
             const int from = threeFaxes(tag, names, 0);
             PickFolder(from);
             Select(from);
         },
         inTree(ID_COPY_FOLDER_FAXES)},
    };
    UserInfo_s user;
    user.LoginID = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const QString noSpace =
        FillUiText(LoadUiString(40422), {QDir::toNativeSeparators(QDir::cleanPath(GetUserDir(user)))});
    const QString refused = QStringLiteral("提示|") + FillUiText(LoadUiString(40421), {noSpace}) + QStringLiteral("|30");
    // The tree holds the stored folders of the case, captioned with the faxes unread in them, and
    // the list the selected folder's faxes as stored.
    QString tag;
    const auto checkShown = [&tag, list] {
        std::vector<FolderInf_s> folders;
        CDBFolder::GetFolders(folders);
        std::set<int> stored;
        for (const FolderInf_s& folder : folders) {
            stored.insert(folder.FolderID);
            if (!folder.FolderName.startsWith(tag) && folder.FolderID != 23)
                continue;
            const QTreeWidgetItem* item = Tree()->FindFolderItem(folder.FolderID);
            ASSERT_NE(item, nullptr) << folder.FolderName.toStdString();
            const int unread = CFaxManager::CountUnread(folder.FolderID);
            const QString name = folder.FolderID == 23 ? item->text(0).section(QLatin1Char('('), 0, 0) : folder.FolderName;
            EXPECT_EQ(item->text(0).toStdString(),
                      (unread ? name + QStringLiteral("(%1)").arg(unread) : name).toStdString());
        }
        // No item stays for a folder that is gone (the root carries 0).
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
            const int folderId = TreeGetItemData(Tree()->indexFromItem(*it));
            EXPECT_TRUE(folderId == 0 || stored.count(folderId)) << (*it)->text(0).toStdString();
        }
        const std::vector<Record_s> shown = FaxesIn(Tree()->GetSelectedFolderID());
        EXPECT_EQ(list->Model()->rowCount(), int(shown.size()));
        for (const Record_s& rec : shown) {
            const int row = list->FindRowByRecID(rec.RecID);
            EXPECT_GE(row, 0) << rec.Title.toStdString();
            if (row >= 0) {
                EXPECT_EQ(list->Model()->IsUnreadAt(row), (rec.SubType & 1) == 0) << rec.Title.toStdString();
            }
        }
    };
    // What the user reads the warning over shows what is stored.
    MsgBox::setHandler([this, &refused, &checkShown](MsgBox::Owner, const QString& text, const QString& caption,
                                                     unsigned int flags) {
        boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
        if (boxes.back() == refused) {
            SCOPED_TRACE("while the warning is read");
            checkShown();
        }
        return (flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    int run = 0;
    for (const Case& c : cases) {
        for (const bool fills : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fills ? ", the disk filling" : ", with room"));
            tag = QStringLiteral("r%1").arg(++run);
            const std::array<QString, 3> names = {tag + QLatin1Char('a'), tag + QLatin1Char('b'), tag + QLatin1Char('c')};
            c.prepare(tag, names);
            CFaxManager::LoadFolders();
            // The disk fills as the second fax or folder is written, and has room again as soon as
            // the third is tried: a third tried is a third made.
            std::vector<std::unique_ptr<DatabaseWriteHook>> hooks;
            if (fills) {
                const auto fill = [this] { disk->Fill(); };
                const auto free = [this] { disk->Free(); };
                hooks.push_back(std::make_unique<DatabaseWriteHook>("fill_fax", "TCFaxRecord", "Title", names[1], fill));
                hooks.push_back(std::make_unique<DatabaseWriteHook>("fill_folder", "TCFolderInf", "FolderName", names[1], fill));
                hooks.push_back(std::make_unique<DatabaseWriteHook>("free_fax", "TCFaxRecord", "Title", names[2], free));
                hooks.push_back(std::make_unique<DatabaseWriteHook>("free_folder", "TCFolderInf", "FolderName", names[2], free));
            }
            for (const auto& hook : hooks)
                ASSERT_TRUE(hook->Armed());
            boxes.clear();
            const std::map<QString, Entries> before = StoredByName();
            c.act();
            hooks.clear();
            disk->Free();
            const QStringList changed = ChangedNames(before, StoredByName());
            QStringList warnings;
            for (const QString& box : boxes)
                if (!box.endsWith(QLatin1String("|24")))
                    warnings << box;
            if (fills) {
                EXPECT_EQ(changed.join(QLatin1Char(' ')).toStdString(), names[0].toStdString())
                    << "the first changed, the second refused, the third left";
                EXPECT_EQ(warnings.join(QLatin1Char('\n')).toStdString(), refused.toStdString()) << "told once";
            } else {
                // With room every change is made (a folder deleted with its faxes changes too).
                for (const QString& name : names)
                    EXPECT_TRUE(changed.contains(name)) << name.toStdString();
                for (const QString& name : changed)
                    EXPECT_TRUE(name.startsWith(tag)) << name.toStdString();
                EXPECT_EQ(warnings.join(QLatin1Char('\n')).toStdString(), "");
            }
            if (fills && run == 9)
                SaveScreen(frame.get(), QStringLiteral("CMainFrame-ChangeRefused"));

            checkShown();
        }
    }
}
