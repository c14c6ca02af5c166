// The fax list's commands over a real user database: their enabling rules, and what each one
// leaves in the fax table and the list.
#include "CDlgSelFolder.h"
#include "CFaxListCommands.h"
#include "CFaxManager.h"
#include "CFaxTree.h"
#include "CMultiLanMenu.h"
#include "CToviFaxCView.h"
#include "CommonPaths.h"
#include "FaxPages.h"
#include "SaveScreen.h"
#include "StoredCipher.h"
#include "FaxComposeServices.h"
#include "FaxListFixture.h"
#include "FaxListColumns.h"
#include "FaxListWindows.h"
#include "FakeProgram.h"
#include "TestModal.h"
#include "TestPump.h"
#include "UiString.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace {

// Checks the fax list commands at two levels. A table feeds hand-built states to the enabling
// rules without a view or database; the fixture tests store records, fill a view through
// CFaxManager, select rows, run commands and then read the table, list, captions and message
// boxes. Dialogs and other windows are function objects in the shared tables GetFaxListWindows and
// GetFaxComposeServices, and whether one is installed also decides if its command is enabled.
// Within a test the order matters: records are stored before Show, and Show comes before Select,
// because a refill drops the selection. Later tests add a logged-on user, enciphered files and a
// fake mail program.
class FaxListCommandsTest : public FaxListFixture {
protected:
    // gtest runs TearDown before it destroys the test object, so the view still exists while the
    // fixture is torn down. As a member of the derived class it is destroyed before the members of
    // FaxListFixture.
    CToviFaxCView view;

    void TearDown() override
    {
        // The tests install lambdas that capture their own locals by reference. Those locals are
        // gone once the body ends, so both tables are emptied here; otherwise a later test could
        // call into a dead frame, and commands it expects to be disabled would find a window.
        GetFaxListWindows() = {};
        GetFaxComposeServices() = {};
        FaxListFixture::TearDown();
    }

    // Shows the folder as the main window does when it is selected in the tree.
    void Show(int folderId)
    {
        // Commands ask the host which folder is selected, so it must agree with the folder being
        // filled. Setting it afterwards would leave the fill running with the previous folder as
        // the selected one.
        host.selected = folderId;
        CFaxManager::FillList(&view, folderId, true);
    }

    // Selecting is not neutral: one row alone is marked read and previewed, while several rows at
    // once are not marked. The unread counts expected in captions depend on which of the two a
    // test used.
    void Select(std::initializer_list<int> recIds) { SelectRecordRows(view, recIds); }

    // Reads from the table and not from the list, so it shows what a command really stored. If the
    // record is gone, the expectation fails with its id and a default record is returned, so the
    // test carries on to its next check.
    static Record_s Read(int recId)
    {
        Record_s rec;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, recId)) << recId;
        return rec;
    }

    // Callers compare sizes, ids or sorted titles, so nothing here depends on the order in which
    // the table returns the records.
    static std::vector<Record_s> InFolder(int folderId)
    {
        std::vector<Record_s> recs;
        CDBFaxRec::GetFaxRecs(recs, folderId);
        return recs;
    }

    // Sets the two values that restoring and marking depend on: the folder the fax came from and
    // the SubType bits. The default SubType 0 has bit 1 clear, which makes the record unread.
    // Returns the new record's id.
    static int AddRecord(int folderId, int lastFolder, int subType = 0)
    {
        Record_s rec;
        rec.FolderID = folderId;
        rec.LastFolderID = lastFolder;
        rec.SubType = subType;
        rec.Title = QStringLiteral("r");
        rec.StorePath = QStringLiteral("r.tif");
        rec.Status = QStringLiteral("06");
        return CDBFaxRec::AddFaxRec(rec);
    }

    // An index out of range gives an empty text, so an absent box fails as a text mismatch and not
    // as a bad access. This also covers Box(boxes.size() - 1) with no boxes: 0 - 1 wraps to the
    // largest size_t, which is out of range.
    QString Box(size_t i) const { return i < boxes.size() ? boxes[i] : QString(); }
};

// A state with one current row selected in a user folder of the inbox, online, every window there.
FaxListCommandState Base()
{
    // Conditions shared by many commands are met here, so a table case needs to change just the
    // one it is about. Resend, restore, approve and cancel are still off in this state: they need
    // a particular record or folder, which their cases set.
    FaxListCommandState s;
    s.mainFrame = true;
    s.selectedRows = 1;
    s.firstIsCurrent = true;
    s.current.RecID = 9;
    s.current.FolderID = 101;
    s.current.Status = QStringLiteral("06");
    s.current.SendNum = QStringLiteral("5551234");
    s.selectedFolder = 101;
    s.topFolder = 1;
    s.clipboardFilled = true;
    s.connected = true;
    s.folderPicker = s.subjectDialog = s.composeWindow = s.approvalWindow = true;
    s.batchDialog = s.searchDialog = s.imageEditor = true;
    return s;
}

} // namespace

// Each case is a command id, a change to the base state and the expected answer. IsEnabled gets
// nothing but the id and the state, so a rule can be tested without a window, a connection or
// stored records.
TEST(FaxListCommandRules, FoldersStatesAndConnection)
{
    using Change = std::function<void(FaxListCommandState&)>;
    // Changes the folder shown in the tree and its top folder but leaves the current record's
    // FolderID at 101. Cases using it therefore test rules that go by the tree and not by the
    // record.
    auto folder = [](int selected, int top) {
        return [=](FaxListCommandState& s) {
            s.selectedFolder = selected;
            s.topFolder = top;
        };
    };
    auto none = [](FaxListCommandState&) {};
    auto offline = [](FaxListCommandState& s) { s.connected = false; };
    auto noRows = [](FaxListCommandState& s) { s.selectedRows = 0; };
    auto twoRows = [](FaxListCommandState& s) { s.selectedRows = 2; };
    auto notCurrent = [](FaxListCommandState& s) { s.firstIsCurrent = false; };
    // The reverse of folder: the record changes while the tree stays at 101 under 1. Resend is
    // expected to be enabled for state(0, "14", 20), which shows that its rule looks at the
    // record's own folder.
    auto state = [](int recType, const char* status, int folderId, int subType = 0, int faxId = 0) {
        return [=](FaxListCommandState& s) {
            s.current.RecType = recType;
            s.current.Status = QString::fromLatin1(status);
            s.current.FolderID = folderId;
            s.current.SubType = subType;
            s.current.FaxID = faxId;
        };
    };
    // A fax of the outbox selected in folder (8 or 9).
    auto outbox = [&](int folderId, int subType, int faxId) {
        // Deleting in the outbox depends on both the tree and the record, so both are set. For
        // example outbox(9, 1, 0) gives selected folder 9 under 7 and a record with RecType 1,
        // status 01, folder 9, SubType 1 and no server id; that one may be deleted.
        return [=](FaxListCommandState& s) {
            folder(folderId, 7)(s);
            state(1, folderId == 8 ? "00" : "01", folderId, subType, faxId)(s);
        };
    };
    struct Case {
        int id;
        Change change;
        bool enabled;
    };
    // Where a case combines changes, the helper runs first and the single field is set after it.
    // The helpers overwrite whole groups of fields, so in the other order a RecType of 0 would be
    // set back to 1 by outbox.
    const Case cases[] = {
        {ID_EDIT_SELECTALL, noRows, true},
        {ID_EDIT_SELECTALL, folder(6, 6), true},
        // Clipboard: not in the hall, outbox and approval branches, nor in the voice folder.
        {ID_EDIT_COPY, none, true},
        {ID_EDIT_CUT, folder(102, 1), true},
        {ID_EDIT_COPY, noRows, false},
        {ID_EDIT_COPY, folder(6, 6), false},
        {ID_EDIT_CUT, folder(8, 7), false},
        {ID_EDIT_COPY, folder(12, 10), false},
        {ID_EDIT_CUT, folder(3, 1), false},
        {ID_EDIT_COPY, folder(23, 23), true},
        {ID_EDIT_COPY, offline, true},
        {ID_EDIT_PASTE, noRows, true},
        {ID_EDIT_PASTE, [](FaxListCommandState& s) { s.clipboardFilled = false; }, false},
        {ID_EDIT_PASTE, folder(3, 1), false},
        {ID_EDIT_PASTE, folder(9, 7), false},
        {ID_EDIT_PASTE, folder(6, 6), false},
        {ID_EDIT_PASTE, folder(10, 10), false},
        {ID_EDIT_PASTE, folder(12, 10), false},
        {ID_EDIT_PASTE, folder(22, 22), true},
        {ID_EDIT_PASTE, folder(23, 23), true},
        // Delete: not in the hall and outbox branches, nor in the two approval folders named.
        {ID_FAX_DELETE, none, true},
        {ID_FAX_DELETE, offline, true},
        {ID_FAX_DELETE, noRows, false},
        {ID_FAX_DELETE, folder(6, 6), false},
        {ID_FAX_DELETE, folder(7, 7), false},
        // In the outbox only a fax that can never go: not queued for upload, no server id.
        {ID_FAX_DELETE, outbox(8, 0, 0), true},
        {ID_FAX_DELETE, outbox(9, 1, 0), true},
        {ID_FAX_DELETE, outbox(8, 4, 0), false},
        {ID_FAX_DELETE, outbox(8, 0, 700), false},
        {ID_FAX_DELETE, [&](FaxListCommandState& s) { outbox(8, 0, 0)(s); s.current.RecType = 0; }, false},
        {ID_FAX_DELETE, [&](FaxListCommandState& s) { outbox(8, 0, 0)(s); s.firstIsCurrent = false; }, false},
        {ID_FAX_DELETE, folder(11, 10), false},
        {ID_FAX_DELETE, folder(15, 10), false},
        {ID_FAX_DELETE, folder(12, 10), true},
        {ID_FAX_DELETE, folder(23, 23), true},
        {ID_FAX_RESTORE, folder(23, 23), true},
        {ID_FAX_RESTORE, folder(103, 23), true},
        {ID_FAX_RESTORE, none, false},
        {ID_FAX_RESTORE, [&](FaxListCommandState& s) { folder(23, 23)(s); s.selectedRows = 0; }, false},
        // Copy and move to a folder: not out of the branches the server keeps.
        {ID_FAX_COPYTOFOLDER, none, true},
        {ID_FAX_MOVETOFOLDER, folder(3, 1), true},
        {ID_FAX_MOVETOFOLDER, folder(23, 23), true},
        {ID_FAX_MOVETOFOLDER, folder(7, 7), false},
        {ID_FAX_COPYTOFOLDER, folder(8, 7), false},
        {ID_FAX_MOVETOFOLDER, folder(6, 6), false},
        {ID_FAX_COPYTOFOLDER, folder(12, 10), false},
        {ID_FAX_MOVETOFOLDER, noRows, false},
        {ID_FAX_COPYTOFOLDER, [](FaxListCommandState& s) { s.folderPicker = false; }, false},
        {ID_FAX_MARKREAD, folder(6, 6), true},
        {ID_FAX_MARKUNREAD, offline, true},
        {ID_FAX_MARKREAD, noRows, false},
        // Subject: online, one row, not in the approval-flow or outbox branches.
        {ID_FAX_CHANGETITLE, none, true},
        {ID_FAX_CHANGETITLE, folder(6, 6), true},
        {ID_FAX_CHANGETITLE, offline, false},
        {ID_FAX_CHANGETITLE, twoRows, false},
        {ID_FAX_CHANGETITLE, folder(11, 10), false},
        {ID_FAX_CHANGETITLE, folder(8, 7), false},
        {ID_FAX_CHANGETITLE, [](FaxListCommandState& s) { s.subjectDialog = false; }, false},
        {ID_FAX_FORWARD, offline, true},
        {ID_FAX_FORWARD, folder(21, 21), true},
        {ID_FAX_FORWARD, twoRows, false},
        {ID_FAX_FORWARD, folder(10, 10), false},
        {ID_FAX_FORWARD, [](FaxListCommandState& s) { s.composeWindow = false; }, false},
        // Resend: the current record failed (14) in the failure folder.
        {ID_FAX_RESEND, state(0, "14", 20), true},
        {ID_FAX_RESEND, [&](FaxListCommandState& s) { state(0, "14", 20)(s); s.connected = false; }, true},
        {ID_FAX_RESEND, state(0, "13", 20), false},
        {ID_FAX_RESEND, state(0, "14", 19), false},
        {ID_FAX_RESEND, [&](FaxListCommandState& s) { state(0, "14", 20)(s); s.firstIsCurrent = false; }, false},
        // Approve: awaiting this user's approval, not acted on, online.
        {ID_FAX_APPROVE, state(2, "08", 11), true},
        {ID_FAX_APPROVE, state(2, "08", 11, 1 | 4), true},
        {ID_FAX_APPROVE, state(2, "08", 11, 2), false},
        {ID_FAX_APPROVE, state(1, "08", 11), false},
        {ID_FAX_APPROVE, [&](FaxListCommandState& s) { state(2, "08", 11)(s); s.connected = false; }, false},
        {ID_FAX_APPROVE, [&](FaxListCommandState& s) { state(2, "08", 11)(s); s.approvalWindow = false; }, false},
        // Cancel: queued for sending, waiting (00) or sending (08), online; one without the
        // server's id is cancelled here, also offline.
        {ID_FAX_CANCELSEND, state(1, "00", 8), true},
        {ID_FAX_CANCELSEND, state(1, "08", 9), true},
        {ID_FAX_CANCELSEND, state(1, "02", 9), false},
        {ID_FAX_CANCELSEND, state(0, "00", 8), false},
        {ID_FAX_CANCELSEND, [&](FaxListCommandState& s) { state(1, "00", 8, 0, 700)(s); s.connected = false; }, false},
        {ID_FAX_CANCELSEND, [&](FaxListCommandState& s) { state(1, "00", 8)(s); s.connected = false; }, true},
        {ID_FAX_CANCELSEND, [&](FaxListCommandState& s) { state(1, "00", 8)(s); s.firstIsCurrent = false; }, false},
        // Block: a sender number not blocked yet, online.
        {ID_FAX_BLOCKSENDER, none, true},
        {ID_FAX_BLOCKSENDER, offline, false},
        {ID_FAX_BLOCKSENDER, notCurrent, false},
        {ID_FAX_BLOCKSENDER, twoRows, false},
        {ID_FAX_BLOCKSENDER, [](FaxListCommandState& s) { s.current.SendNum.clear(); }, false},
        {ID_FAX_BLOCKSENDER, [](FaxListCommandState& s) { s.senderBlocked = true; }, false},
        {ID_HALL_COPYTOSELF, folder(6, 6), true},
        {ID_HALL_CUTTOSELF, twoRows, true},
        {ID_HALL_CUTTOSELF, offline, false},
        {ID_HALL_COPYTOSELF, noRows, false},
        // Edit: one row outside the hall, outbox, approval branches and voice folder, no voice shown.
        {ID_FAX_EDIT, none, true},
        {ID_FAX_EDIT, offline, true},
        {ID_FAX_EDIT, twoRows, false},
        {ID_FAX_EDIT, folder(3, 1), false},
        {ID_FAX_EDIT, folder(6, 6), false},
        {ID_FAX_EDIT, folder(16, 10), false},
        {ID_FAX_EDIT, [](FaxListCommandState& s) { s.previewAudio = true; }, false},
        {ID_FAX_EDIT, [](FaxListCommandState& s) { s.mainFrame = false; }, false},
        {ID_FAX_EDIT, [](FaxListCommandState& s) { s.imageEditor = false; }, false},
        {ID_FAX_TOMAIL, twoRows, true},
        {ID_FAX_TOMAIL, folder(23, 23), true},
        {ID_FAX_TOMAIL, folder(3, 1), false},
        {ID_FAX_TOMAIL, folder(9, 7), false},
        {ID_FAX_TOMAIL, folder(6, 6), false},
        {ID_FAX_TOMAIL, folder(10, 10), false},
        {ID_FAX_TOMAIL, folder(15, 10), false},
        {ID_FAX_TOMAIL, folder(18, 18), true},
        {ID_FAX_TOMAIL, noRows, false},
        {ID_FAX_TOMAIL, [](FaxListCommandState& s) { s.mainFrame = false; }, false},
        {ID_FAX_BATCH, noRows, true},
        {ID_FAX_BATCH, [](FaxListCommandState& s) { s.batchDialog = false; }, false},
        {ID_FAX_SEARCH, offline, true},
        {ID_FAX_SEARCH, [](FaxListCommandState& s) { s.searchDialog = false; }, false},
        {57607, none, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        // A fresh state for each case keeps one change from leaking into the next, so cases can be
        // added or reordered freely.
        FaxListCommandState s = Base();
        c.change(s);
        // Many cases share a command id, so the message also gives the case's position in the
        // table, counted from 0.
        EXPECT_EQ(CFaxListCommands::IsEnabled(c.id, s), c.enabled) << "case " << row << ", command " << c.id;
        ++row;
    }
}

// Checks the path from the real menu through UpdateMenuCommands to the rules, first with few
// windows installed and then with more, and last the path from the keyboard to the handlers.
TEST_F(FaxListCommandsTest, TheContextMenuEnablesItsItemsByTheRules)
{
    const int a = AddFax(userFolder, false, QStringLiteral("a"));
    AddFax(userFolder, true, QStringLiteral("b"));
    Show(userFolder);
    Select({a});
    // Several rules need the selected row to be the current one too. Stopping here keeps a
    // selection problem from showing up as a puzzling difference in the menu list below.
    ASSERT_EQ(view.CurrentRecord().RecID, a);
    CMultiLanMenu menus;
    menus.LoadMenu(136);
    QMenu* menu = menus.GetSubMenu(6);
    ASSERT_TRUE(menu);
    view.UpdateMenuCommands(menu);
    // The actions carry their command ids as object names. They are collected in menu order, so
    // the expected text changes if an item is moved as well as when its rule changes.
    QStringList enabled;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            enabled << action->objectName();
    // Offline, with nothing put aside and no compose, subject or editor window in this build.
    EXPECT_EQ(enabled.join(QLatin1Char(' ')), QStringLiteral("32808 57635 57634 32809 32796 32797 32879"));

    // Supplies two conditions that were unmet above: a filled clipboard for paste and a compose
    // handler for forwarding. The handler is empty because its presence alone enables the command.
    view.Commands().OnEditCopy();
    GetFaxComposeServices().openFaxNewFrame = [](const Record_s&, bool) {};
    view.UpdateMenuCommands(menu);
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("57637"))->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("32847"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("32865"))->isEnabled()) << "offline";
    EXPECT_TRUE(SaveScreen(menu, QStringLiteral("CToviFaxCView-contextmenu")));

    // The keys reach the commands: Ctrl+A selects every row, Delete moves them to folder 23.
    view.show();
    view.activateWindow();
    view.setFocus();
    // Key events need an active window with the focus. Without this wait the key presses below
    // could arrive before the view is ready to act on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QVector<int> ids;
    view.GetSelectedRecIDs(ids);
    EXPECT_EQ(ids.size(), 2);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(InFolder(userFolder).size(), 0u);
    EXPECT_EQ(InFolder(23).size(), 2u);
}

TEST_F(FaxListCommandsTest, DeleteMovesToTheDeletedFolderAndRestorePutsBack)
{
    const int a = AddFax(userFolder, false, QStringLiteral("a"));
    const int b = AddFax(userFolder, true, QStringLiteral("b"));
    const int keep = AddFax(userFolder, false, QStringLiteral("keep"));
    Show(userFolder);
    // The handler is called directly, past the enabling rule that would have switched it off, so
    // this shows that it checks for an empty selection itself.
    view.Commands().OnDelete();
    EXPECT_EQ(Box(0), LoadUiString(1741)) << "no row selected";

    Select({a, b});
    // Puts both ids on the clipboard before the delete, so that the check below can show the
    // delete taking them off again. A leftover id would let a later paste act on a deleted fax.
    view.Commands().OnEditCut();
    view.OnCommand(ID_FAX_DELETE);
    EXPECT_EQ(boxes.size(), 1u) << "moving to the deleted folder asks nothing and works offline";
    for (int id : {a, b}) {
        const Record_s rec = Read(id);
        EXPECT_EQ(rec.FolderID, 23);
        // The origin is noted in LastFolderID, and restoring reads it to find the way back.
        EXPECT_EQ(rec.LastFolderID, userFolder);
    }
    EXPECT_EQ(view.Model()->rowCount(), 1);
    EXPECT_TRUE(view.Commands().ClipRecIDs().isEmpty()) << "deleted records leave the clipboard";
    // The folder's own name already ends in a bracket, \"A(B)\", so the count must be put after
    // the whole name. The remaining unread fax is keep, which gives (1); of the two deleted ones
    // only a is unread, which gives folder 23 its (1).
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));
    EXPECT_EQ(host.captions[FolderName(23)], FolderName(23) + QStringLiteral("(1)"));

    // In the deleted folder, deletion is final and needs the server: offline nothing goes.
    Show(23);
    Select({a});
    view.Commands().OnDelete();
    EXPECT_EQ(Box(1), LoadUiString(1758));
    EXPECT_EQ(Read(a).FolderID, 23);

    // A record that never had a folder (0), and one whose folder is gone, stay after the question.
    const int orphan = AddRecord(23, 0);
    const int gone = AddRecord(23, 9999);
    Show(23);
    Select({a, b, orphan, gone});
    view.Commands().OnRestore();
    // The fixture's answer is still no at this point, so the question is asked and nothing may
    // change. Setting answer to IDYES lets the same call go through on the same selection.
    EXPECT_EQ(Box(2), LoadUiString(1751));
    EXPECT_EQ(Read(a).FolderID, 23) << "answered no: nothing restored";
    answer = IDYES;
    view.Commands().OnRestore();
    EXPECT_EQ(Read(a).FolderID, userFolder);
    EXPECT_EQ(Read(a).LastFolderID, userFolder) << "the previous folder is kept";
    EXPECT_EQ(Read(b).FolderID, userFolder);
    EXPECT_EQ(Read(orphan).FolderID, 23);
    EXPECT_EQ(Read(gone).FolderID, 23);
    // Folder 23 held four records; a and b went back, so orphan and gone are the two rows left.
    EXPECT_EQ(view.Model()->rowCount(), 2);
    // a was read when it was selected alone; keep is unread.
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));
    EXPECT_EQ(Read(keep).FolderID, userFolder);
}

TEST_F(FaxListCommandsTest, ClipboardCopiesAndMovesBetweenFolders)
{
    const int a = AddFax(userFolder, false, QStringLiteral("a"));
    const int b = AddFax(userFolder, true, QStringLiteral("b"));
    Show(userFolder);
    view.Commands().OnEditCopy();
    EXPECT_EQ(Box(0), LoadUiString(1741));
    Select({a, b});
    view.OnCommand(ID_EDIT_COPY);
    // The clipboard holds record ids and a flag that tells copy from cut. Paste uses that flag to
    // choose between adding new records and moving the old ones.
    EXPECT_TRUE(view.Commands().ClipCopy());

    // Copied into the same folder: new records sharing the stored file.
    view.OnCommand(ID_EDIT_PASTE);
    // Two faxes and their two copies make four. The copies are told apart by having neither of the
    // original ids, and each must still point at the file named after its title.
    std::vector<Record_s> here = InFolder(userFolder);
    ASSERT_EQ(here.size(), 4u);
    EXPECT_EQ(view.Model()->rowCount(), 4);
    int copies = 0;
    for (const Record_s& rec : here)
        if (rec.RecID != a && rec.RecID != b) {
            ++copies;
            EXPECT_TRUE(rec.StorePath.endsWith(rec.Title + QStringLiteral(".tif")));
        }
    EXPECT_EQ(copies, 2);
    // The copy keeps the read state of its source: a and its copy are unread, b and its copy are
    // read, so the count is 2.
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(2)"));

    // Copied into another folder.
    Show(subFolder);
    // Pasting again works without a new copy command, because a copy leaves the clipboard filled;
    // a cut is used up by its paste, as the later steps show.
    view.OnCommand(ID_EDIT_PASTE);
    ASSERT_EQ(InFolder(subFolder).size(), 2u);
    EXPECT_EQ(view.Model()->rowCount(), 2);
    EXPECT_EQ(InFolder(userFolder).size(), 4u);

    // Cut and pasted into the same folder: refused, the clipboard stays.
    Show(userFolder);
    Select({a});
    view.OnCommand(ID_EDIT_CUT);
    view.OnCommand(ID_EDIT_PASTE);
    // Moving a fax to where it already is would change nothing, so it is refused with a message.
    // The ids stay on the clipboard, and the paste into the other folder below relies on that.
    EXPECT_EQ(boxes.back(), LoadUiString(1742));
    EXPECT_EQ(view.Commands().ClipRecIDs(), QVector<int>{a});
    EXPECT_EQ(Read(a).FolderID, userFolder);

    // Cut and pasted elsewhere: moved, with its previous folder; the clipboard empties.
    Show(subFolder);
    view.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Read(a).FolderID, subFolder);
    EXPECT_EQ(Read(a).LastFolderID, userFolder);
    // The moved fax takes the first row, ahead of the two copies that were already shown.
    EXPECT_EQ(view.FindRowByRecID(a), 0);
    EXPECT_TRUE(view.Commands().ClipRecIDs().isEmpty());
    // The copy of a is unread; a itself was read when selected alone.
    EXPECT_EQ(host.captions[QStringLiteral("Clients")], QStringLiteral("Clients(1)"));
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));

    // Without a folder chosen in the tree, nothing is pasted.
    Select({a});
    view.OnCommand(ID_EDIT_COPY);
    // Zero stands for no folder selected. Paste takes its target from the host, so the filled
    // clipboard and the rows still on show do not help.
    host.selected = 0;
    view.Commands().OnEditPaste();
    EXPECT_EQ(boxes.back(), LoadUiString(1669));
}

TEST_F(FaxListCommandsTest, OnlyInboxFaxesGoToTheJunkFolder)
{
    const int queued = AddFax(8, true, QStringLiteral("queued"));
    const int received = AddFax(userFolder, true, QStringLiteral("received"));
    Show(8);
    Select({queued});
    // Cut, copy, move and copy to a folder are switched off in the outbox by the enabling rules.
    // Calling the handlers directly shows that the junk folder's own check holds as well, with one
    // message for moving (1671) and another for copying (1672).
    view.Commands().OnEditCut();
    Show(22);
    view.Commands().OnEditPaste();
    EXPECT_EQ(boxes.back(), LoadUiString(1671));
    Show(8);
    Select({queued});
    view.Commands().OnEditCopy();
    Show(22);
    view.Commands().OnEditPaste();
    EXPECT_EQ(boxes.back(), LoadUiString(1672));
    EXPECT_EQ(Read(queued).FolderID, 8);
    EXPECT_TRUE(InFolder(22).empty());

    Show(userFolder);
    Select({received});
    view.Commands().OnEditCut();
    Show(22);
    view.Commands().OnEditPaste();
    EXPECT_EQ(Read(received).FolderID, 22);
    // The count is still the two refusals from before, so the received fax was moved without a
    // message.
    EXPECT_EQ(boxes.size(), 2u);

    // Move to a folder chosen in the picker: the same rule by the chosen top folder.
    int chosen = 22;
    // The handler plays the picker's part: it writes the chosen folder and its top folder to the
    // two references and returns true for a confirmed choice.
    GetFaxListWindows().selectFolder = [&](QWidget*, int& folder, int& top) {
        folder = chosen;
        top = 22;
        return true;
    };
    Show(8);
    Select({queued});
    view.Commands().OnMoveToFolder();
    EXPECT_EQ(boxes.back(), LoadUiString(1671));
    // The refused move left queued in place and selected, so the copy acts on the same fax without
    // selecting it again.
    view.Commands().OnCopyToFolder();
    EXPECT_EQ(boxes.back(), LoadUiString(1672));
    EXPECT_EQ(Read(queued).FolderID, 8);
}

// Copy and move to a folder picked in the folder dialog take the faxes chosen when the command is
// given, one of three or two, also when the list is filled again while the dialog is open (its
// rows chosen no more); a folder no fax may be filed into is refused.
TEST_F(FaxListCommandsTest, CopyAndMoveToAChosenFolder)
{
    const int a = AddFax(userFolder, false, QStringLiteral("a"));
    const int b = AddFax(userFolder, true, QStringLiteral("b"));
    const int c = AddFax(userFolder, false, QStringLiteral("c"));
    Show(userFolder);
    // The folder dialog itself picks the folder (-1: it is cancelled), after the list was filled
    // again under it.
    int pick = 0;
    bool reloaded = false;
    GetFaxListWindows().selectFolder = [&](QWidget* owner, int& folder, int& top) {
        // The callback has to be registered before exec, which does not return until the dialog
        // closes. It then runs inside the dialog's own event loop, at a time when the command is
        // waiting for the choice.
        OnNextModal<CDlgSelFolder>([&](CDlgSelFolder* dialog) {
            // Refilling here drops the selection while the command is in progress. A command that
            // read the selection after the dialog closed would find nothing to copy or move, so
            // the ids must be taken beforehand.
            Show(userFolder);
            QVector<int> chosen;
            view.GetSelectedRecIDs(chosen);
            // Confirms that the refill really happened under the dialog: no row is chosen and the
            // list shows as many rows as the folder holds. It is set anew each time the dialog
            // opens, so a check after a command speaks for that command.
            reloaded = chosen.isEmpty() && view.Model()->rowCount() == int(InFolder(userFolder).size());
            if (pick < 0) {
                dialog->reject();
                return;
            }
            dialog->Tree()->setCurrentItem(dialog->Tree()->FindFolderItem(pick));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
        });
        CDlgSelFolder dialog(owner);
        // On cancel the two references are left as they were, and the false return is what tells
        // the command to stop.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        folder = dialog.GetFolderID();
        top = dialog.GetTopFolderID();
        return true;
    };
    // Sorted titles make the comparison independent of list order while keeping duplicates, so a
    // copy shows up as a second \"b\".
    const auto titles = [](int folderId) {
        QStringList names;
        for (const Record_s& rec : InFolder(folderId))
            names << rec.Title;
        names.sort();
        return names;
    };

    // The fax's own folder is the case where the two commands differ: moving into it is refused
    // with 1670, copying into it makes a second record.
    pick = userFolder;
    Select({b});
    view.OnCommand(ID_FAX_MOVETOFOLDER);
    EXPECT_EQ(Box(boxes.size() - 1), LoadUiString(1670));
    // The refill inside the dialog cleared the selection even though the move was refused, so the
    // fax must be selected again before each command.
    Select({b});
    view.OnCommand(ID_FAX_COPYTOFOLDER);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(titles(userFolder), (QStringList{"a", "b", "b", "c"})) << "one copy into its own folder";
    EXPECT_EQ(view.Model()->rowCount(), 4);

    // Where no fax may be filed: nothing changes.
    boxes.clear();
    // Pairs a folder with a command and its message: 1674 for a refused copy, 1673 for a refused
    // move. With the boxes cleared first, a refusal that said nothing would compare as empty text
    // and not match a message from an earlier step.
    for (const auto& [folder, command, message] :
         {std::tuple{3, ID_FAX_COPYTOFOLDER, 1674}, std::tuple{8, ID_FAX_MOVETOFOLDER, 1673},
          std::tuple{6, ID_FAX_COPYTOFOLDER, 1674}, std::tuple{11, ID_FAX_MOVETOFOLDER, 1673}}) {
        pick = folder;
        Select({a});
        view.OnCommand(command);
        EXPECT_EQ(Box(boxes.size() - 1), LoadUiString(unsigned(message))) << folder;
        EXPECT_TRUE(InFolder(folder).empty()) << folder;
    }
    EXPECT_EQ(titles(userFolder), (QStringList{"a", "b", "b", "c"}));

    // A negative pick makes the callback reject the dialog, so the move must leave the fax where
    // it is.
    pick = -1;
    Select({a});
    view.OnCommand(ID_FAX_MOVETOFOLDER);
    EXPECT_EQ(Read(a).FolderID, userFolder) << "cancelled";

    pick = subFolder;
    Select({b});
    view.OnCommand(ID_FAX_COPYTOFOLDER);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(titles(subFolder), QStringList{"b"});
    EXPECT_EQ(titles(userFolder), (QStringList{"a", "b", "b", "c"}));
    EXPECT_EQ(Read(b).FolderID, userFolder);

    // Two chosen at once (which marks neither read): both move, the others stay.
    host.captions[QStringLiteral("Clients")] = QStringLiteral("Clients(9)");
    Select({a, c});
    view.OnCommand(ID_FAX_MOVETOFOLDER);
    EXPECT_TRUE(reloaded);
    for (int moved : {a, c}) {
        // Both the new and the previous folder are checked, since a later restore depends on the
        // second.
        EXPECT_EQ(Read(moved).FolderID, subFolder) << moved;
        EXPECT_EQ(Read(moved).LastFolderID, userFolder) << moved;
        EXPECT_EQ(view.FindRowByRecID(moved), -1) << moved;
    }
    EXPECT_EQ(titles(subFolder), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(titles(userFolder), (QStringList{"b", "b"}));
    Show(userFolder);
    EXPECT_EQ(view.Model()->rowCount(), 2);
    // The folder now holds a, read when it was selected alone, the copy of b, which was read, and
    // c, which was only selected together with a. That leaves one unread.
    EXPECT_EQ(host.captions[QStringLiteral("Clients")], QStringLiteral("Clients(1)")) << "recounted: c is unread";
}

TEST_F(FaxListCommandsTest, MarkingChangesTheReadBitOnlyAndStopsAtAMissingRecord)
{
    // The starting values are 6, 3 and 0. Marking read sets bit 1 and keeps the rest: 6 becomes 7,
    // 3 stays 3 because the bit was already set, and 0 becomes 1.
    const int a = AddRecord(userFolder, 0, 2 | 4);
    const int b = AddRecord(userFolder, 0, 1 | 2);
    const int c = AddRecord(userFolder, 0, 0);
    Show(userFolder);
    Select({a, b, c});
    view.OnCommand(ID_FAX_MARKREAD);
    EXPECT_EQ(Read(a).SubType, 7);
    EXPECT_EQ(Read(b).SubType, 3);
    EXPECT_EQ(Read(c).SubType, 1);
    // With no unread fax left the caption is the bare folder name, without a \"(0)\".
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)"));
    EXPECT_FALSE(view.Model()->IsUnreadAt(view.FindRowByRecID(a)));

    // The rows run in list order (c, b, a): a record gone from the table ends the run there.
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(b));
    view.OnCommand(ID_FAX_MARKUNREAD);
    EXPECT_EQ(Read(c).SubType, 0);
    // Marking unread clears the bit of c, taking 1 to 0, then finds no record for b and stops. So
    // a keeps its 7, and the caption counts just one unread fax.
    EXPECT_EQ(Read(a).SubType, 7);
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));
    EXPECT_TRUE(view.Model()->IsUnreadAt(view.FindRowByRecID(c)));
}

TEST_F(FaxListCommandsTest, ServerCommandsRefuseOfflineWithoutChangingAnything)
{
    const int a = AddFax(userFolder, true, QStringLiteral("a"));
    Show(userFolder);
    Select({a});
    bool asked = false;
    // Notes that the subject dialog was opened and also answers yes. Being offline must be found
    // out before the user is asked for anything, so the flag has to stay false.
    GetFaxListWindows().askSubject = [&](QWidget*, const QString&, QString&) { return asked = true; };
    CServer::Permission.ParsePerm(QStringLiteral("19|20"));
    for (auto command : {&CFaxListCommands::OnChangeTitle, &CFaxListCommands::OnCancelSend,
                         &CFaxListCommands::OnBlockSender, &CFaxListCommands::OnCopyHallFax,
                         &CFaxListCommands::OnCutHallFax}) {
        // Clearing the boxes in each round ties the single expected message to the command just
        // run.
        boxes.clear();
        (view.Commands().*command)();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], LoadUiString(1758));
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(Read(a).Title, QStringLiteral("a"));
    std::vector<BlackInf_s> blocked;
    CDBBlack::GetBlackLists(blocked);
    // Besides the message, nothing may be left behind: the title is unchanged and the blocking
    // command added no number to the block list.
    EXPECT_TRUE(blocked.empty());
}

// The installed windows record what they are given, so the test can compare how much of a fax each
// command hands over: a draft as itself, a forward as a new fax, a resend as the whole record.
TEST_F(FaxListCommandsTest, ForwardResendApproveAndSearchOpenTheirWindows)
{
    Record_s draft;
    draft.FolderID = 21;
    draft.Title = QStringLiteral("draft");
    draft.StorePath = QStringLiteral("d.tif");
    draft.TargetNum = QStringLiteral("5550001");
    // The new id is needed further down through draft.RecID, so the test relies on AddFaxRec
    // writing it into the record it is given.
    ASSERT_GT(CDBFaxRec::AddFaxRec(draft), 0);
    Record_s received;
    received.FolderID = userFolder;
    received.Title = QStringLiteral("subject");
    received.StorePath = QStringLiteral("in.tif");
    received.Remark = QStringLiteral("remark");
    received.SendNum = QStringLiteral("5551234");
    received.FaxID = 77;
    ASSERT_GT(CDBFaxRec::AddFaxRec(received), 0);
    std::vector<std::pair<Record_s, bool>> composed;
    std::vector<Record_s> approved;
    FaxListWindows& windows = GetFaxListWindows();
    GetFaxComposeServices().openFaxNewFrame = [&](const Record_s& rec, bool asDraft) { composed.emplace_back(rec, asDraft); };
    windows.openApproval = [&](const Record_s& rec) { approved.push_back(rec); };
    // Answers the search as if the user had picked the draft. The command is then expected to have
    // the host show that folder and record.
    windows.searchFax = [&](QWidget*, int& folder, int& recId) {
        folder = 21;
        recId = draft.RecID;
        return true;
    };

    Show(21);
    Select({draft.RecID});
    view.Commands().OnForward();
    Show(userFolder);
    Select({received.RecID});
    view.Commands().OnForward();
    // Resend and approve are called directly, since this record meets neither rule: it is not a
    // failed fax in folder 20 and is not awaiting approval. What matters here is the record they
    // pass on.
    view.Commands().OnResend();
    view.Commands().OnApprove();
    // The entries follow the order of the calls: the draft, the forward of received, then its
    // resend. Approve goes to its own window and adds nothing here. Stopping on a wrong count
    // protects the indexing below.
    ASSERT_EQ(composed.size(), 3u);
    EXPECT_TRUE(composed[0].second) << "a draft is edited as itself";
    EXPECT_EQ(composed[0].first.RecID, draft.RecID);
    EXPECT_EQ(composed[0].first.TargetNum, QStringLiteral("5550001"));
    EXPECT_FALSE(composed[1].second);
    EXPECT_EQ(composed[1].first.RecID, 0) << "a forward is a new fax";
    EXPECT_EQ(composed[1].first.Title, QStringLiteral("subject"));
    EXPECT_TRUE(composed[1].first.StorePath.endsWith(QStringLiteral("in.tif")));
    EXPECT_EQ(composed[1].first.Remark, QStringLiteral("remark"));
    // A forward takes over the subject, pages and remark but not the sender's number, which
    // belongs to the fax that came in. The resend below does keep it.
    EXPECT_TRUE(composed[1].first.SendNum.isEmpty());
    EXPECT_FALSE(composed[2].second);
    EXPECT_EQ(composed[2].first.RecID, received.RecID) << "a resend carries the whole record";
    EXPECT_EQ(composed[2].first.SendNum, QStringLiteral("5551234"));
    ASSERT_EQ(approved.size(), 1u);
    EXPECT_EQ(approved[0].FaxID, 77);

    // Several rows: the one-row commands do nothing.
    const int other = AddFax(userFolder, true, QStringLiteral("other"));
    Show(userFolder);
    Select({received.RecID, other});
    view.Commands().OnForward();
    view.Commands().OnApprove();
    // Both counts are unchanged from before, so with two rows selected neither command opened a
    // window.
    EXPECT_EQ(composed.size(), 3u);
    EXPECT_EQ(approved.size(), 1u);

    view.OnCommand(ID_FAX_SEARCH);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], std::make_pair(21, draft.RecID));
}

// A fax whose pages the disk refused when it arrived has nothing to forward: that is said, with
// the way to fetch it again, and no compose window opens.
TEST_F(FaxListCommandsTest, AFaxWithoutItsPagesIsNotForwardedAndTheUserIsToldWhy)
{
    Record_s lacking;
    lacking.FolderID = userFolder;
    lacking.Title = QStringLiteral("lost pages");
    lacking.SubType = SUBTYPE_PAGES_NOT_STORED;
    ASSERT_GT(CDBFaxRec::AddFaxRec(lacking), 0);
    int composed = 0;
    // With the compose window installed, the refusal can only be due to the fax itself and not to
    // there being nothing to open.
    GetFaxComposeServices().openFaxNewFrame = [&composed](const Record_s&, bool) { ++composed; };
    Show(userFolder);
    Select({lacking.RecID});
    // Clears anything said while the list was filled and the row selected, so the one box expected
    // below belongs to the forward command.
    boxes.clear();
    view.Commands().OnForward();
    EXPECT_EQ(composed, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("这份传真收到时页面未能保存，没有可以转发的页面。请释放磁盘空间，用“工具”中的“取回历史记录”取回这份传真所在日期的传真后再转发。"));
}

TEST_F(FaxListCommandsTest, OpenedFaxesOfferReplyOnlyFromVoiceReceivedAndFailedReception)
{
    std::vector<std::pair<int, bool>> opened;
    GetFaxListWindows().openReading = [&opened](const Record_s& rec, bool canReply) {
        opened.emplace_back(rec.FolderID, canReply);
    };
    struct Case {
        int folder;
        bool canReply;
    };
    // Whether a reply is offered goes by the folder of the opened fax. Only 3, 4 and 5 give true;
    // a user folder in the inbox gives false, as do the outbox, approval and deleted folders
    // listed.
    const Case cases[] = {{3, true},   {4, true},   {5, true},   {2, false},  {userFolder, false},
                          {8, false},  {12, false}, {18, false}, {20, false}, {22, false}, {23, false}};
    for (const Case& c : cases) {
        const int recId = AddFax(c.folder, true, QStringLiteral("f%1").arg(c.folder));
        Show(c.folder);
        Select({recId});
        // Cleared after selecting, so the single entry expected is the one made by the open
        // command.
        opened.clear();
        view.OnCommand(32840);
        ASSERT_EQ(opened.size(), 1u) << "folder " << c.folder;
        EXPECT_EQ(opened[0], std::make_pair(c.folder, c.canReply)) << "folder " << c.folder;
    }
}

TEST_F(FaxListCommandsTest, TheRulesStateFollowsSelectionRowsAndBlockList)
{
    const int a = AddFax(userFolder, true, QStringLiteral("a"));
    const int b = AddFax(userFolder, true, QStringLiteral("b"));
    Record_s sender = Read(b);
    // The number carries a suffix after a colon, while the block list entry below is plain
    // 5557777. The two are expected to match, so the part from the colon on must not count in the
    // comparison.
    sender.SendNum = QStringLiteral("5557777:12");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(sender));
    // Command 32840 is enabled only when a reading window exists and one row is selected.
    // Installing the window leaves the selection as the thing being tested.
    GetFaxListWindows().openReading = [](const Record_s&, bool) {};
    Show(userFolder);
    EXPECT_EQ(view.Selection().rows, 0);
    EXPECT_FALSE(view.IsCommandEnabled(ID_FAX_DELETE));

    Select({b});
    EXPECT_EQ(view.Selection().rows, 1);
    EXPECT_EQ(view.Selection().firstRecId, b);
    EXPECT_TRUE(view.IsCommandEnabled(ID_FAX_DELETE));
    EXPECT_TRUE(view.IsCommandEnabled(32840));
    // The block list answers once per number until it changes: blocked elsewhere (a list reply
    // writes through the same table), the command goes; unblocked, it comes back.
    ASSERT_FALSE(view.IsCommandEnabled(ID_FAX_BLOCKSENDER)) << "offline";
    // Offline the block command is disabled whatever the list says, so the state is read instead.
    // This first question also stores an answer of no, which the added number must then overturn.
    EXPECT_FALSE(view.Commands().State().senderBlocked);
    BlackInf_s black;
    black.BlackNum = QStringLiteral("5557777");
    ASSERT_TRUE(CDBBlack::AddBlackList(black));
    EXPECT_TRUE(view.Commands().State().senderBlocked);
    std::vector<BlackInf_s> blocked;
    // Deleting goes by BlackID, so the entry is read back to learn the id the table gave it.
    ASSERT_TRUE(CDBBlack::GetBlackLists(blocked));
    ASSERT_EQ(blocked.size(), 1u);
    ASSERT_TRUE(CDBBlack::DelBlackList(blocked[0].BlackID));
    EXPECT_FALSE(view.Commands().State().senderBlocked);

    // Both rows: the first in list order; a sort that puts the other first changes it.
    Select({a, b});
    EXPECT_EQ(view.Selection().rows, 2);
    // Works out the expected first record from the rows themselves, so the test does not depend on
    // how the list is sorted to begin with.
    const int first = view.Model()->RecIdAt(std::min(view.FindRowByRecID(a), view.FindRowByRecID(b)));
    EXPECT_EQ(view.Selection().firstRecId, first);
    EXPECT_FALSE(view.IsCommandEnabled(32840)) << "one row only";
    // A click on the title column may sort in either direction, and it may leave the present order
    // as it is. A second click then reverses it, and the assertion makes sure the first row really
    // changed.
    view.OnColumnClick(COL_TITLE);
    if (view.Model()->RecIdAt(0) == first)
        view.OnColumnClick(COL_TITLE);
    ASSERT_NE(view.Model()->RecIdAt(0), first) << "the sort did not reverse the rows";
    EXPECT_EQ(view.Selection().firstRecId, view.Model()->RecIdAt(0));

    // Rows going take their selection with them; new rows and a refill are seen too.
    CFaxManager::ListRemoveRec(&sender);
    EXPECT_EQ(view.Selection().rows, 1);
    EXPECT_EQ(view.Selection().firstRecId, a);
    EXPECT_TRUE(view.IsCommandEnabled(32840));
    CFaxManager::InsertRec(&sender);
    EXPECT_EQ(view.Selection().firstRecId, a);
    Show(userFolder);
    EXPECT_EQ(view.Selection().rows, 0);
    EXPECT_FALSE(view.IsCommandEnabled(ID_FAX_DELETE));
    EXPECT_FALSE(view.IsCommandEnabled(32840));

    // The folder shown is read afresh: the same selection in another branch has other rules.
    Select({a});
    EXPECT_TRUE(view.IsCommandEnabled(ID_EDIT_COPY));
    // Only the host's folder changes here; the list is not refilled and the selection is the same.
    // The rule must therefore read the folder at each question and not keep it from the last fill.
    host.selected = 6;
    EXPECT_FALSE(view.IsCommandEnabled(ID_EDIT_COPY));
}

TEST_F(FaxListCommandsTest, TheFaxShownLeavesThePreviewWithItsRow)
{
    const int a = AddFax(userFolder, true, QStringLiteral("a"));
    const int b = AddFax(userFolder, true, QStringLiteral("b"));
    Show(userFolder);
    Select({b});
    // A single selected row opens the preview, so selecting b and then a leaves a as the fax on
    // show, with two previews counted.
    ASSERT_EQ(host.previewed.size(), 1u);
    Select({a});
    ASSERT_EQ(host.previewed.size(), 2u);

    // Another fax going leaves the preview alone; the one shown, deleted, empties it.
    Record_s other = Read(b);
    // Removes the row that is not on show. The count of closed previews must stay at 0, so closing
    // has to depend on which record went.
    CFaxManager::ListRemoveRec(&other);
    EXPECT_EQ(host.previewClosed, 0);
    view.OnCommand(ID_FAX_DELETE);
    EXPECT_EQ(Read(a).FolderID, 23);
    EXPECT_EQ(host.previewClosed, 1);

    // Moved to another folder, likewise.
    const int c = AddFax(userFolder, true, QStringLiteral("c"));
    Show(userFolder);
    Select({c});
    GetFaxListWindows().selectFolder = [this](QWidget*, int& folder, int& top) {
        folder = subFolder;
        top = 1;
        return true;
    };
    view.OnCommand(ID_FAX_MOVETOFOLDER);
    EXPECT_EQ(Read(c).FolderID, subFolder);
    // The count runs on from the delete above, so 2 means that the move closed the preview exactly
    // once more.
    EXPECT_EQ(host.previewClosed, 2);
}

TEST_F(FaxListCommandsTest, ClickingTheSelectedUnreadRowReadsIt)
{
    const int a = AddFax(userFolder, false, QStringLiteral("a"));
    AddFax(userFolder, false, QStringLiteral("b"));
    Show(userFolder);
    view.resize(900, 300);
    view.show();
    // The click needs real coordinates, and the view has those only once it is sized and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The point is worked out once and used for all three clicks, so the row must keep its place
    // while its read state changes.
    const QPoint cell = view.visualRect(view.Model()->index(view.FindRowByRecID(a), 0)).center();
    // The first click changes the selection, and that is what reads and previews the fax.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(Read(a).SubType & 1, 1);
    EXPECT_EQ(host.previewed.size(), 1u);

    // Marked unread while selected, then clicked again: read again, the preview not reopened.
    view.OnCommand(ID_FAX_MARKUNREAD);
    ASSERT_EQ(Read(a).SubType & 1, 0);
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(2)"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(Read(a).SubType & 1, 1);
    EXPECT_FALSE(view.Model()->IsUnreadAt(view.FindRowByRecID(a)));
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));
    EXPECT_EQ(host.previewed.size(), 1u);

    // A click with Ctrl changes the selection instead: nothing is read by it.
    view.OnCommand(ID_FAX_MARKUNREAD);
    // Ctrl with a click takes the row out of the selection. The fax was marked unread just before,
    // so a bit still at 0 shows that the click did not read it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, cell);
    EXPECT_EQ(Read(a).SubType & 1, 0);
}

namespace {

// A logged-on user whose faxes are stored enciphered in the user's receive folder, as the library
// keeps them.
class FaxListFilesTest : public FaxListCommandsTest {
protected:
    // The mail program: its runs are the mails started.
    FakeProgram mailer{QStringLiteral("xdg-email")};

    // The base fixture is set up first, then the user is logged on, then the receive folder is
    // created. AddStoredFax needs the last two: it takes its path from the logged-on user and
    // writes its files there.
    void SetUp() override
    {
        FaxListCommandsTest::SetUp();
        ASSERT_TRUE(mailer.IsValid());
        UserInfo_s user;
        user.SUserID = 3;
        user.LoginID = QStringLiteral("filer");
        CServer::SetUserInfo(user, true);
        ASSERT_TRUE(QDir().mkpath(GetReceiveFilePath(user, true)));
    }

    void TearDown() override
    {
        // The logged-on user is shared state in CServer, so it is put back to an empty one for the
        // tests that follow.
        CServer::SetUserInfo(UserInfo_s(), true);
        FaxListCommandsTest::TearDown();
    }

    // Waits for the mail program's run count, and for it to have ended.
    std::vector<QStringList> MailRuns(size_t count)
    {
        // The count is the total since the test began, so callers pass 1, then 2, and so on. A
        // plain expectation is used because gtest's ASSERT macros cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(PumpUntil([this, count] { return mailer.Runs().size() == count; }));
        PumpFor(100);
        return mailer.Runs();
    }

    // Pages marked by their seeds 1..count, enciphered under the user's log-on id.
    static std::vector<QImage> Pages(int count)
    {
        // Seeds start at 1, which leaves 0 free to mean a page that was not recognised.
        std::vector<QImage> pages;
        for (int i = 0; i < count; ++i)
            pages.push_back(FaxPages::MakePage(1728, 400, i + 1));
        return pages;
    }

    // With withFile false the record is stored just the same but its path leads to no file, which
    // gives the commands a fax they cannot decipher.
    int AddStoredFax(const QString& orderNum, int pageCount, bool withFile = true)
    {
        Record_s rec;
        rec.FolderID = userFolder;
        rec.Type = QStringLiteral("01");
        // Bit 1 is set, so the fax is already read and selecting it does not change the record.
        rec.SubType = 1;
        rec.OrderNum = orderNum;
        rec.PageNum = pageCount;
        rec.StorePath = GetReceiveFilePath(CServer::GetUserInfo(), true) + orderNum + QStringLiteral("-stored.tif");
        if (withFile) {
            EXPECT_TRUE(FaxPages::WriteTiff(rec.StorePath, Pages(pageCount)));
            // The file is written plain and then enciphered in place. The key has to be the
            // LoginID given in SetUp, or the commands could not decipher the file for the
            // logged-on user.
            EXPECT_TRUE(EncryptFile(rec.StorePath, QStringLiteral("filer")));
        }
        return CDBFaxRec::AddFaxRec(rec);
    }

    // The seeds of the file's pages, found by comparing with the fixture's pages.
    static std::vector<int> PageSeeds(const QString& path)
    {
        // Gives one number per page in file order, so a test sees which pages were kept and in
        // what order. A page that matches none of the four known ones gives 0. The file must be
        // deciphered already.
        std::vector<int> seeds;
        const std::vector<QImage> originals = Pages(4);
        for (const FaxPages::PageInfo& page : FaxPages::ReadTiff(path)) {
            int seed = 0;
            for (size_t i = 0; i < originals.size(); ++i)
                if (page.pixels == FaxPages::ToRgb(originals[i]))
                    seed = int(i) + 1;
            seeds.push_back(seed);
        }
        return seeds;
    }
};

} // namespace

// Page numbers count from 1. The function turns the pages to keep into the pages to delete, and a
// 0 anywhere in the list means that all are kept, as in \"2|0\".
TEST(FaxListBatchPages, PagesNotListedAreDeletedUnlessZeroIsListed)
{
    using Pages = std::vector<int32_t>;
    EXPECT_EQ(CFaxListCommands::PagesToDelete(QStringLiteral("1|3"), 4), (Pages{2, 4}));
    EXPECT_EQ(CFaxListCommands::PagesToDelete(QStringLiteral("0"), 4), Pages{});
    EXPECT_EQ(CFaxListCommands::PagesToDelete(QStringLiteral("2|0"), 4), Pages{});
    // An empty list keeps nothing, so both pages are to be deleted. In a batch this is the row
    // without pages, which is reported to the user and leaves no file.
    EXPECT_EQ(CFaxListCommands::PagesToDelete(QString(), 2), (Pages{1, 2}));
    // Items are compared as decimal texts: "01" is not page 1.
    EXPECT_EQ(CFaxListCommands::PagesToDelete(QStringLiteral("01|2|2|9"), 3), (Pages{1, 3}));
}

TEST_F(FaxListFilesTest, BatchProcessingKeepsTheListedPagesOfEachOrder)
{
    AddStoredFax(QStringLiteral("A001"), 4);
    AddStoredFax(QStringLiteral("A002"), 4);
    AddStoredFax(QStringLiteral("B-7_x"), 4, false);
    AddStoredFax(QStringLiteral("订单9"), 4);
    // Each row has its own fate: A001, a002 and the last named order succeed, with a002 finding
    // A002 despite its case. NONE has no record and B-7_x has no file. The names with a dot or
    // slash and the empty one are refused because they cannot serve as plain file names.
    const std::vector<StringPair> orders{
        {QStringLiteral("A001"), QStringLiteral("1|3")}, {QStringLiteral("a002"), QStringLiteral("0")},
        {QStringLiteral("../A001"), QStringLiteral("0")}, {QStringLiteral("NONE"), QStringLiteral("0")},
        {QStringLiteral("B-7_x"), QStringLiteral("0")},   {QStringLiteral("订单9"), QStringLiteral("4")},
        {QStringLiteral("A001.x"), QStringLiteral("0")},  {QString(), QStringLiteral("0")}};
    QStringList failed;
    const std::vector<StringPair> rows = CFaxListCommands::ProcessBatch(orders, failed);
    const QString temp = GetPrivateTempDir();
    ASSERT_EQ(rows.size(), 3u);
    QStringList files;
    // The rows keep the order of the request and the number as it was typed, so the second one
    // reads a002 and not A002. The file's name ends in that same text.
    for (const auto& [row, order] : {std::pair{rows[0], "A001"}, std::pair{rows[1], "a002"}, std::pair{rows[2], "订单9"}}) {
        EXPECT_EQ(row.first, QString::fromUtf8(order));
        EXPECT_EQ(QFileInfo(row.second).absolutePath(), temp) << row.second.toStdString();
        EXPECT_TRUE(row.second.endsWith(QLatin1Char('-') + QString::fromUtf8(order) + QStringLiteral(".tif")))
            << row.second.toStdString();
        files << row.second;
    }
    // The kept pages are named by their seeds: \"1|3\" leaves the first and third, \"0\" all four,
    // \"4\" the last.
    EXPECT_EQ(PageSeeds(files[0]), (std::vector<int>{1, 3}));
    EXPECT_EQ(PageSeeds(files[1]), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(PageSeeds(files[2]), (std::vector<int>{4}));
    EXPECT_EQ(failed, (QStringList{QStringLiteral("NONE"), QStringLiteral("B-7_x")})) << "not found, not deciphered";
    // Naming the refused orders is a step apart from ProcessBatch, which leaves them out of its
    // failed list. The text puts a line break after each name, and so the empty order shows up as
    // the second break at the end.
    EXPECT_TRUE(CFaxListCommands::RefuseUnsafeOrders(nullptr, orders));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], FillUiText(LoadUiString(40380), {QStringLiteral("../A001\nA001.x\n\n")}))
        << "not plain file names";
    boxes.clear();
    // A001 and B-7_x both pass, so a hyphen and an underscore are allowed in an order number, and
    // no box appears.
    EXPECT_FALSE(CFaxListCommands::RefuseUnsafeOrders(nullptr, {orders[0], orders[4]}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("*B-7_x.tif")}, QDir::Files).isEmpty()) << "its stored file is missing";

    // The command: the dialog's orders go to a new fax and to mail; the refused one is named.
    QStringList handed;
    FaxListWindows& windows = GetFaxListWindows();
    windows.askBatch = [](QWidget*, FaxBatchRequest& request) {
        // One good order and one with a space in it: the good one must still go through while the
        // other is named in the message. Both targets are asked for, so a single copy has to serve
        // the new fax and the mail.
        request.orders = {{QStringLiteral("A002"), QStringLiteral("2|4")}, {QStringLiteral("x y"), QStringLiteral("1")}};
        request.send = true;
        request.mail = true;
        return true;
    };
    windows.newFaxWithFiles = [&handed](const QStringList& list) { handed = list; };
    ASSERT_TRUE(view.IsCommandEnabled(ID_FAX_BATCH));
    view.OnCommand(ID_FAX_BATCH);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed[0].endsWith(QStringLiteral("-A002.tif")));
    EXPECT_EQ(PageSeeds(handed[0]), (std::vector<int>{2, 4}));
    const std::vector<QStringList> runs = MailRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The mail gets the very path that was handed to the new fax, so the copy must not be removed
    // while either may still use it.
    EXPECT_TRUE(runs[0].contains(handed[0]));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], FillUiText(LoadUiString(40380), {QStringLiteral("x y\n")}));

    // A cancelled dialog does nothing.
    windows.askBatch = [](QWidget*, FaxBatchRequest&) { return false; };
    handed.clear();
    view.OnCommand(ID_FAX_BATCH);
    EXPECT_TRUE(handed.empty());
}

TEST_F(FaxListFilesTest, RepeatedOrdersAreRowsOfTheirOwnAndRowsWithoutPagesAreNamed)
{
    AddStoredFax(QStringLiteral("A1001"), 4);
    AddStoredFax(QStringLiteral("A1002"), 4);
    QStringList handed;
    FaxListWindows& windows = GetFaxListWindows();
    windows.askBatch = [](QWidget*, FaxBatchRequest& request) {
        // The first and third rows name the same order with different pages and must give two
        // files. The second keeps no page and the fourth has no record; both are named in one
        // message, and the other rows go on.
        request.orders = {{QStringLiteral("A1001"), QStringLiteral("1|2")},
                          {QStringLiteral("A1002"), QString()},
                          {QStringLiteral("A1001"), QStringLiteral("2")},
                          {QStringLiteral("A1003"), QStringLiteral("0")}};
        request.send = true;
        request.mail = false;
        return true;
    };
    windows.newFaxWithFiles = [&handed](const QStringList& list) { handed = list; };
    view.OnCommand(ID_FAX_BATCH);
    ASSERT_EQ(handed.size(), 2);
    // Different paths keep the second row from overwriting the first, whose pages are checked
    // next.
    EXPECT_NE(handed[0], handed[1]);
    EXPECT_EQ(PageSeeds(handed[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(PageSeeds(handed[1]), (std::vector<int>{2}));
    EXPECT_EQ(boxes, std::vector<QString>{FillUiText(LoadUiString(40381), {QStringLiteral("A1002\nA1003\n")})});
    EXPECT_EQ(QDir(GetPrivateTempDir()).entryList({QStringLiteral("*A1002.tif")}, QDir::Files), QStringList())
        << "nothing is left of the row without pages";
}

TEST_F(FaxListFilesTest, BatchCopiesThatGoNowhereAreRemoved)
{
    AddStoredFax(QStringLiteral("C001"), 2);
    // Lists the copies by the end of their name, which is the order number, because the part
    // before it differs from copy to copy.
    const auto copies = [] { return QDir(GetPrivateTempDir()).entryList({QStringLiteral("*-C001.tif")}, QDir::Files); };
    FaxBatchRequest asked;
    asked.orders = {{QStringLiteral("C001"), QStringLiteral("0")}};
    FaxListWindows& windows = GetFaxListWindows();
    // The handler hands over whatever asked holds at that moment, so the loop can change its flags
    // for each case without installing a new one.
    windows.askBatch = [&asked](QWidget*, FaxBatchRequest& request) {
        request = asked;
        return true;
    };
    QStringList handed;
    windows.newFaxWithFiles = [&handed](const QStringList& list) { handed = list; };
    struct Case {
        bool send, mail, mailWorks;
        size_t handedFiles;
        bool kept;
    };
    // A copy is kept if the new fax took it or the mail program started well, and removed if
    // neither did. The third case has both outcomes at once: mail fails and is reported, but the
    // new fax still holds the file.
    const Case cases[] = {
        {false, false, true, 0, false},  // neither to a new fax nor to mail
        {false, true, false, 0, false},  // the mail program failed
        {true, true, false, 1, true},    // the new fax holds it, though mail failed
        {false, true, true, 0, true},    // the mail program reads it when the user sends
        {true, false, true, 1, true},
    };
    int row = 0;
    // The fake program's run list grows over the whole loop, so the expected total is carried from
    // case to case. Three of the five cases send mail and raise it to 3.
    size_t runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        asked.send = c.send;
        asked.mail = c.mail;
        mailer.SetExitStatus(c.mailWorks ? 0 : 3);
        handed.clear();
        boxes.clear();
        // Copies kept by an earlier case would be counted in this one, so they are removed before
        // the command runs.
        for (const QString& copy : copies())
            QFile::remove(QDir(GetPrivateTempDir()).filePath(copy));
        view.OnCommand(ID_FAX_BATCH);
        // Waits for the mail program to finish, since whether the copy is kept and whether the
        // message appears both depend on its exit status.
        if (c.mail)
            MailRuns(++runs);
        EXPECT_EQ(size_t(handed.size()), c.handedFiles);
        EXPECT_EQ(copies().size(), c.kept ? 1 : 0);
        EXPECT_EQ(boxes, c.mailWorks ? std::vector<QString>() : std::vector<QString>{LoadUiString(40211)});
    }
}

TEST_F(FaxListFilesTest, FaxToMailAttachesDecipheredCopiesOfTheFaxesThatDecipher)
{
    const int a = AddStoredFax(QStringLiteral("M1"), 2);
    // The second fax has a record but no file. It is selected with the first to show that it is
    // left out and does not stop the mail.
    const int missing = AddStoredFax(QStringLiteral("M2"), 2, false);
    Show(userFolder);
    Select({a, missing});
    // Notes what is in the folder before the command, so that the comparison at the end concerns
    // only what these two mails left there.
    const QStringList before = QDir(GetPrivateTempDir()).entryList(QDir::Files);
    view.OnCommand(ID_FAX_TOMAIL);
    std::vector<QStringList> runs = MailRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    const QStringList arguments = runs[0];
    // Two faxes were chosen, yet there is one attachment: the two switches and a single path make
    // three arguments. The fax without a file adds none.
    ASSERT_EQ(arguments.size(), 3) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(arguments[0], QStringLiteral("--utf8"));
    EXPECT_EQ(arguments[1], QStringLiteral("--attach")) << "no subject switch without a subject";
    const QString attached = arguments[2];
    EXPECT_TRUE(attached.startsWith(GetPrivateTempDir() + QLatin1Char('/')));
    EXPECT_TRUE(attached.endsWith(QStringLiteral(".tif")));
    // The file in the receive folder is enciphered, so recognising both pages here proves that the
    // attachment is a deciphered copy.
    EXPECT_EQ(PageSeeds(attached), (std::vector<int>{1, 2}));
    EXPECT_TRUE(boxes.empty());

    // When the mail program fails, the user is told and the copies go.
    mailer.SetExitStatus(3);
    view.OnCommand(ID_FAX_TOMAIL);
    runs = MailRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    // The program's result can reach the view after the run itself is counted, so the message is
    // waited for.
    ASSERT_TRUE(PumpUntil([this] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(40211)});
    EXPECT_FALSE(QFile::exists(runs[1].value(2)));
    QStringList after = QDir(GetPrivateTempDir()).entryList(QDir::Files);
    // The first mail succeeded and its copy stays, so that name is taken out of the list. What
    // remains must equal the state at the start, which shows that the failed mail left nothing.
    after.removeAll(QFileInfo(attached).fileName());
    EXPECT_EQ(after, before) << "nothing else left behind";
}

TEST_F(FaxListFilesTest, EditFaxStartsTheImageEditorOnTheStoredFile)
{
    const int a = AddStoredFax(QStringLiteral("E1"), 1);
    // Named by its subject: the editor works on a copy of a made-up name.
    Record_s rec = Read(a);
    // The subject has spaces, brackets, a star and non-Latin letters. It is expected to reach the
    // editor unchanged as one argument, so it must not be cleaned up or split as a file name might
    // be.
    rec.Title = QString::fromUtf8("季度报表 [*] 第二版");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
    Show(userFolder);
    Select({a});
    EXPECT_FALSE(view.IsCommandEnabled(ID_FAX_EDIT)) << "no image editor in this build";
    std::vector<QStringList> started;
    bool starts = true;
    // Having this handler is what enables the command, and its return value says whether the
    // editor started. The starts flag lets the same handler play a failure later.
    GetFaxListWindows().startImageEditor = [&](const QStringList& arguments) {
        started.push_back(arguments);
        return starts;
    };
    ASSERT_TRUE(view.IsCommandEnabled(ID_FAX_EDIT));
    view.OnCommand(ID_FAX_EDIT);
    ASSERT_EQ(started.size(), 1u);
    // The editor is given the stored, still enciphered file and not a copy, together with the
    // log-on id it was enciphered under.
    EXPECT_EQ(started[0], (QStringList{QStringLiteral("/F:") + Read(a).StorePath, QStringLiteral("/U:filer"),
                                       QStringLiteral("/C:1"), QString::fromUtf8("/N:季度报表 [*] 第二版")}));
    // The handler is still called but reports failure, so the user must be told with 1748.
    starts = false;
    view.OnCommand(ID_FAX_EDIT);
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(1748)});
    // Nothing else changes here, so the command goes off just because of what the preview shows.
    // The rule has to ask the host each time.
    host.previewAudio = true;
    EXPECT_FALSE(view.IsCommandEnabled(ID_FAX_EDIT)) << "a voice message is shown";
}

TEST_F(FaxListFilesTest, EditFaxNamesAFaxWithoutSubjectByItsNumber)
{
    const int a = AddStoredFax(QStringLiteral("E2"), 1);
    Record_s rec = Read(a);
    // The record has a sender's number but no subject, so the number is the next choice for the
    // name passed to the editor.
    rec.SendNum = QStringLiteral("88001234");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
    const int b = AddStoredFax(QStringLiteral("E3"), 1);
    Show(userFolder);
    std::vector<QStringList> started;
    GetFaxListWindows().startImageEditor = [&](const QStringList& arguments) {
        started.push_back(arguments);
        return true;
    };
    Select({a});
    view.OnCommand(ID_FAX_EDIT);
    // Neither subject nor number: no name is passed and the editor names the file.
    Select({b});
    view.OnCommand(ID_FAX_EDIT);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].value(3), QStringLiteral("/N:88001234"));
    // Three arguments mean that the name argument is left out altogether and not passed empty as a
    // bare \"/N:\".
    EXPECT_EQ(started[1].size(), 3);
}
