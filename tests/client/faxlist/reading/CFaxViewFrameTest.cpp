// The reading window over a real user database: its details and approval history, its commands
// and their enabling by folder, what reply and forward hand to the compose window, and opening
// faxes from the fax list into reading windows.
#include "CAuditListCtrl.h"
#include "CDBAudit.h"
#include "CDBBadge.h"
#include "CDBBlack.h"
#include "CDBContact.h"
#include "CDBUser.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CFaxManager.h"
#include "CPreferences.h"
#include "CFaxViewBar.h"
#include "CFaxViewFrame.h"
#include "CKeyLocks.h"
#include "CToviFaxCView.h"
#include "DialogBuilder.h"
#include "FaxComposeServices.h"
#include "FaxListFixture.h"
#include "FaxPages.h"
#include "PdfTools.h"
#include "FaxListWindows.h"
#include "Linkwork.h"
#include "SaveScreen.h"
#include "SkinBitmap.h"
#include "SkinFonts.h"
#include "StoredCipher.h"
#include "SystemFolders.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "UiString.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Drives reading windows as a user would, triggering their commands and clicking their history,
// and checks the outcome in the database, the fax list and the widgets. The fixture logs on one
// user and stores the users, seals and contact whose names the details show; Received() then
// stores an enciphered fax to open. Other windows are reached through hooks in GetFaxListWindows()
// and GetFaxComposeServices(): left unset, they disable the commands that need them, and
// FillHooks() makes them record what they are handed. Hooks, session and open windows are global,
// so TearDown() resets them, and a test that connects disconnects before it ends.
constexpr int kReply = CFaxViewBar::ID_FAX_REPLY;
constexpr int kForward = CFaxViewBar::ID_FAX_FORWARD;
constexpr int kBlock = CFaxViewBar::ID_FAX_BLOCKNUMBER;
constexpr int kMarkRead = CFaxViewBar::ID_FAX_MARKREAD;
constexpr int kMarkUnread = CFaxViewBar::ID_FAX_MARKUNREAD;
constexpr int kPrint = CFaxViewBar::ID_FAX_PRINT;

// Reads what the pane shows in the control with this id, labels as well as values, so the tests
// compare displayed text and not the record behind it.
QString Value(const CFaxViewFrame& frame, int id)
{
    return frame.ViewBar()->ValueText(id);
}

// Each test gets a logged-on user, named users, seals and one contact, with the message boxes
// answered by a handler. What the windows hand on is kept in the vectors below, and a test that
// wants it recorded calls FillHooks() first.
class ReadingWindowTest : public FaxListFixture {
protected:
    // Holds the stored faxes and the printed PDF. It is removed with the fixture object, after
    // TearDown() has closed the windows that show those files.
    QTemporaryDir dir;
    // The records given to the compose window, in order, each with its draft flag: true for a
    // draft being edited, false for a reply or a forward.
    std::vector<std::pair<Record_s, bool>> composed;
    // Which page toolbar the next preview frame was to get when each compose window was asked for.
    std::vector<bool> composeToolbars;
    // The approval steps that a double click on the history handed to the step dialog's hook.
    std::vector<AuditStepText> stepsShown;
    // The answer the handler gives to yes/no boxes. Boxes of other kinds get IDOK, so a test
    // changes this only to refuse a question.
    int yesNoAnswer = IDYES;

    void SetUp() override
    {
        // The base fixture comes first, since the steps after it write users, seals and a contact
        // to the database and the handler below fills its boxes.
        FaxListFixture::SetUp();
        DialogBuilder::SetTextSource(LoadUiString);
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int flags) {
            boxes.push_back(text);
            return (flags & MB_TYPEMASK) == MB_YESNO ? yesNoAnswer : IDOK;
        });
        // The language is chosen (and said so) once the settings are read.
        GetPreferences();
        // Drops whatever reading the settings reported, so that the tests can count boxes from
        // zero.
        boxes.clear();
        // The log-on id "reader" is also the key StoreFax() enciphers with, so the two must stay
        // equal or the viewer could not decipher the pages. Id 12 is the id of the stored user
        // Sales.
        UserInfo_s me;
        me.SUserID = 12;
        me.LoginID = QStringLiteral("reader");
        me.SUserName = QStringLiteral("Sales");
        CServer::SetUserInfo(me, true);
        // Logged on online: a command that needs the server asks it whenever the connection is up.
        CServer::SetLogMode(LOGIN_ONLINE);
        // These rows turn numbers and flow ids into the names the tests expect. "5566:1" is number
        // 5566 with extension 1 and becomes Sales[5566:1]; Office has no extension and becomes
        // Office[7788]. In a flow, U12 is found by user id and B5 by seal id.
        AddUser(12, QStringLiteral("Sales"), QStringLiteral("5566"), QStringLiteral("1"));
        AddUser(13, QStringLiteral("Office"), QStringLiteral("7788"), QString());
        AddUser(20, QStringLiteral("Front"), QStringLiteral("9911"), QStringLiteral("3"));
        AddSeal(5, QStringLiteral("FinanceSeal"));
        AddSeal(6, QStringLiteral("Legal"));
        // The contact whose number is the default sender of Received(), which is why the sender is
        // shown as Acme[8001].
        ContactInfo_s acme;
        acme.SName = QStringLiteral("Acme");
        acme.FaxTel = QStringLiteral("8001");
        ASSERT_GT(CDBContact::AddContact(acme), 0);
    }

    void TearDown() override
    {
        // Windows close first, while the hooks, the logged-on user and the base fixture's state
        // are still in place. The hooks set by FillHooks() hold a pointer to this fixture, so they
        // have to be replaced before it is destroyed.
        CloseFaxViewFrames();
        PumpUntil([] { return CFaxViewFrame::OpenFrames().empty(); });
        GetFaxListWindows() = FaxListWindows();
        GetFaxComposeServices() = FaxComposeServices();
        CServer::SetUserInfo(UserInfo_s(), true);
        FaxListFixture::TearDown();
    }

    // Stores a user as the local database knows it. ASSERT_TRUE needs a function returning void
    // and leaves only this helper: the test is marked failed but its caller carries on. Helpers
    // that return a value use EXPECT instead.
    static void AddUser(int id, const QString& name, const QString& number, const QString& ext)
    {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = name.toLower();
        user.SUserName = name;
        user.FaxTel = number;
        user.FaxExt = ext;
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }

    // Stores a seal under the id that a flow's B number and an approval step's badgeId refer to.
    static void AddSeal(int id, const QString& name)
    {
        BadgeList_s seal;
        seal.BadgeID = id;
        seal.BadgeName = name;
        seal.Path = name + QStringLiteral(".ksb");
        ASSERT_TRUE(CDBBadge::AddBadge(seal));
    }

    // Stores one approval step. The step counts from 0 while the history shows it from 1, so step
    // 2 appears as 3. A badgeId of 0 means an approval without a seal, and data is the text shown
    // in the date column.
    static void AddStep(int faxId, int userId, int badgeId, bool agree, int step, const QString& data,
                        const QString& remark)
    {
        Audit_s audit;
        audit.FaxID = faxId;
        audit.UserID = userId;
        audit.BadgeID = badgeId;
        audit.Agree = agree;
        audit.StepNum = step;
        audit.Data = data;
        audit.Remark = remark;
        ASSERT_TRUE(CDBAudit::AddAudit(audit));
    }

    // A stored fax: pages written as TIFF, then enciphered with the user's log-on id.
    QString StoreFax(const QString& name, int nPages)
    {
        // Each page is made with its own number, from 1 up, so the pages of one fax are not made
        // from the same input.
        std::vector<QImage> pages;
        for (int i = 0; i < nPages; ++i)
            pages.push_back(FaxPages::MakePage(1728, 1100, i + 1));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(FaxPages::WriteTiff(path, pages, {3, 204, 98}));
        EXPECT_TRUE(EncryptFile(path, QStringLiteral("reader")));
        return path;
    }

    // Stores a read, three-page fax in the folder and returns the record. Tests look it up by the
    // returned RecID, which is not set here and so has to come from AddFaxRec(). Every call uses
    // the same FaxID, so two records are told apart by RecID alone.
    Record_s Received(int folderId, const QString& sendNum = QStringLiteral("8001"))
    {
        Record_s rec;
        rec.FolderID = folderId;
        rec.FaxID = 4711;
        // Bit 1 is the read mark. Bits 2 and 4 are set too, so that the marking tests can see them
        // survive: 7 becomes 6 when marked unread and 7 again when marked read.
        rec.SubType = 1 | 2 | 4;
        rec.Title = QStringLiteral("Quarterly order");
        rec.Remark = QStringLiteral("urgent");
        rec.SendNum = sendNum;
        rec.TargetNum = QStringLiteral("5566:1|7788");
        rec.CCNum = QStringLiteral("9911:3");
        rec.CheckExp = QStringLiteral("U12&U13\u2192U20");
        rec.BadgeExp = QStringLiteral("U12B5\u2192U13B6");
        rec.SendTime = QStringLiteral("2026-03-07 09:05:00");
        // With this false the pane shows CheckTime as the validity time. When it is true the pane
        // says that the flow is always valid instead.
        rec.AuditAlwaysEnable = false;
        rec.CheckTime = QStringLiteral("2026-03-09 18:00:00");
        // The file is named after the folder, so a second fax in the same folder writes the same
        // file again and both records point to it.
        rec.StorePath = StoreFax(QStringLiteral("fax%1.tif").arg(folderId), 3);
        rec.PageNum = 3;
        EXPECT_GT(CDBFaxRec::AddFaxRec(rec), 0);
        return rec;
    }

    // Puts recording hooks in place of the compose window and the step dialog. Calling it is also
    // what enables Reply, Forward and the opening of drafts, so a test of their disabled state has
    // to run that part before this call.
    void FillHooks()
    {
        FaxListWindows& windows = GetFaxListWindows();
        GetFaxComposeServices().openFaxNewFrame = [this](const Record_s& rec, bool bDraft) {
            composed.emplace_back(rec, bDraft);
            composeToolbars.push_back(g_bComposePreview);
        };
        windows.showAuditStep = [this](QWidget*, const AuditStepText& step) { stepsShown.push_back(step); };
    }
};

TEST_F(ReadingWindowTest, ShowsTheDetailsTheHistoryAndThePages)
{
    // Five steps are stored and three are expected. The one by user 99 has no stored user to name
    // it, and the last belongs to another fax id.
    const Record_s rec = Received(4);
    AddStep(rec.FaxID, 13, 0, true, 0, QStringLiteral("2026-03-07 10:00"), QStringLiteral("ok"));
    AddStep(rec.FaxID, 12, 5, true, 1, QStringLiteral("2026-03-07 11:00"), QStringLiteral("sealed"));
    AddStep(rec.FaxID, 99, 0, true, 1, QStringLiteral("2026-03-07 11:30"), QStringLiteral("stranger"));
    AddStep(rec.FaxID, 20, 0, false, 2, QStringLiteral("2026-03-07 12:00"), QStringLiteral("price"));
    AddStep(rec.FaxID + 1, 20, 0, true, 0, QStringLiteral("2026-03-07 13:00"), QStringLiteral("other fax"));
    FillHooks();

    CFaxViewFrame* frame = OpenFaxViewFrame(rec, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("传真预览"));
    EXPECT_EQ(CFaxViewFrame::OpenFrames().size(), 1u);

    // Numbers and flows by name; the validity time, since the flow is not always valid.
    EXPECT_EQ(Value(*frame, 1106), QStringLiteral("Acme[8001];"));
    EXPECT_EQ(Value(*frame, 1107), QStringLiteral("Sales[5566:1];Office[7788];"));
    EXPECT_EQ(Value(*frame, 1108), QStringLiteral("Front[9911:3];"));
    EXPECT_EQ(Value(*frame, 1109), QStringLiteral("Quarterly order"));
    EXPECT_EQ(Value(*frame, 1110), QStringLiteral("urgent"));
    EXPECT_EQ(Value(*frame, 1031), QStringLiteral("Sales[5566:1]&Office[7788]\u2192Front[9911:3]"));
    EXPECT_EQ(Value(*frame, 1135), QStringLiteral("Sales[5566:1][FinanceSeal]\u2192Office[7788][Legal]"));
    EXPECT_EQ(Value(*frame, 1133), QStringLiteral("2026-03-07 09:05:00"));
    EXPECT_EQ(Value(*frame, 1134), QStringLiteral("2026-03-09 18:00:00"));
    const std::vector<std::pair<int, QString>> labels = {
        {1099, "发件人:"}, {1100, "收件人:"}, {1101, "抄    送:"}, {1104, "主    题:"}, {1105, "备    注:"},
        {1102, "签    审:"}, {1103, "签    章:"}, {1164, "发送时间:"}, {1165, "最后签审/签章时间:"}, {1252, "签审信息:"}};
    for (const auto& [id, text] : labels)
        EXPECT_EQ(Value(*frame, id), text) << id;

    // The history: the last step read first, the stranger's step left out, the other fax's too.
    CAuditListCtrl* list = frame->ViewBar()->AuditList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(DialogBuilder::Item(frame->ViewBar(), 1252)->isVisible());
    QStringList headings;
    // The headings are read from the widget and joined with commas, so one comparison checks their
    // number, order and text.
    for (int c = 0; c < list->columnCount(); ++c)
        headings << list->headerItem()->text(c);
    EXPECT_EQ(headings.join(QLatin1Char(',')), QStringLiteral("姓名,类别,流程,意见,签章,日期,备注"));
    // The widths set for the 9-point font grow with the list's, and further where a text needs it:
    // names, seals and dates are whole and the remark takes the rest of the list.
    const std::vector<int> widths = {55, 50, 50, 50, 50, 50};
    for (int c = 0; c < 6; ++c)
        EXPECT_GE(list->columnWidth(c), FontScaledWidth(widths[size_t(c)], list->font())) << c;
    EXPECT_EQ(list->columnWidth(1), FontScaledWidth(widths[1], list->font())) << "a short text keeps the set width";
    // Fixes the row count before the loops and the row checks below read rows 0 to 2.
    ASSERT_EQ(list->GetItemCount(), 3);
    // The comparison is strict: a column must be wider than its text, not just equal to it. Column
    // 6, the remark, is left out because it takes whatever width remains.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_GT(list->columnWidth(c), list->fontMetrics().horizontalAdvance(list->GetItemText(r, c))) << r << "," << c;
    EXPECT_EQ(list->header()->sectionViewportPosition(6) + list->header()->sectionSize(6), list->viewport()->width());
    // QRect::right() is the last pixel inside the rectangle, so adding 1 gives the edge itself.
    // The list therefore ends 10 pixels before the pane does.
    EXPECT_EQ(list->geometry().right() + 1, frame->ViewBar()->width() - 10) << "the history reaches the pane's edge";
    // Joins the seven cells of a row with bars. An empty seal leaves two bars side by side, as in
    // the rows of Front and Office.
    auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << list->GetItemText(r, c);
        return cells.join(QLatin1Char('|'));
    };
    // The kind follows from the seal: Sales stamped with seal 5 and is listed as 签章, while the
    // other two have no seal and are listed as 签审.
    EXPECT_EQ(row(0), QStringLiteral("Front|签审|3|不同意||2026-03-07 12:00|price"));
    EXPECT_EQ(row(1), QStringLiteral("Sales|签章|2|同意|FinanceSeal|2026-03-07 11:00|sealed"));
    EXPECT_EQ(row(2), QStringLiteral("Office|签审|1|同意||2026-03-07 10:00|ok"));
    EXPECT_EQ(list->topLevelItem(0)->foreground(0).color(), QColor(128, 37, 0));
    EXPECT_EQ(list->topLevelItem(1)->background(0).color(), QColor(196, 238, 254));

    // A click on a heading leaves the order as it is.
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionPosition(2) + 5, list->header()->height() / 2));
    // The click was on the step column. Sorting by it in ascending order would have brought
    // Office's step 1 to the top in place of Front's step 3.
    EXPECT_EQ(row(0), QStringLiteral("Front|签审|3|不同意||2026-03-07 12:00|price"));

    // The pages, deciphered for the viewer, which never offers to approve.
    CFaxPreview* preview = frame->GetPreview();
    // Stops the test here if there is no preview, because the lines below read through this
    // pointer.
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_nPageCount, 3);
    EXPECT_EQ(preview->m_nFaxID, 4711);
    EXPECT_TRUE(preview->m_bNoAudit);
    EXPECT_EQ(frame->PreviewFrame()->PageBox()->text(), QStringLiteral("1/3"));
    frame->UpdateCommandUI();
    EXPECT_TRUE(SaveScreen(frame, QStringLiteral("CFaxViewFrame")));

    // Double click on the history: without a selected row, message 1918; with one, the step goes
    // to the approval-step dialog once it exists.
    frame->ViewBar()->OnAuditDblClk();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("请先选择要查看的记录。"));
    list->topLevelItem(1)->setSelected(true);
    // Keeps the recording hook aside while the dialog counts as missing. A double click then does
    // nothing at all: no step is recorded, and the box count at the end is still 1.
    auto dialog = GetFaxListWindows().showAuditStep;
    GetFaxListWindows().showAuditStep = nullptr;
    frame->ViewBar()->OnAuditDblClk();
    GetFaxListWindows().showAuditStep = dialog;
    EXPECT_TRUE(stepsShown.empty());
    frame->ViewBar()->OnAuditDblClk();
    ASSERT_EQ(stepsShown.size(), 1u);
    const AuditStepText& step = stepsShown[0];
    EXPECT_EQ(step.strUserName, QStringLiteral("Sales"));
    EXPECT_EQ(step.strKind, QStringLiteral("签章"));
    EXPECT_EQ(step.nStep, 2);
    EXPECT_TRUE(step.bAgree);
    EXPECT_TRUE(step.bSealAgree);
    EXPECT_EQ(step.strSeal, QStringLiteral("FinanceSeal"));
    EXPECT_EQ(step.strData, QStringLiteral("2026-03-07 11:00"));
    EXPECT_EQ(step.strRemark, QStringLiteral("sealed"));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ReadingWindowTest, DoubleClickAnywhereOnTheHistoryAsksForARowOrShowsItsStep)
{
    // One short row leaves free space under it, which the double click beside the row needs.
    const Record_s rec = Received(4);
    AddStep(rec.FaxID, 13, 0, true, 0, QStringLiteral("2026-03-07 10:00"), QStringLiteral("ok"));
    FillHooks();
    CFaxViewFrame* frame = OpenFaxViewFrame(rec, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CAuditListCtrl* list = frame->ViewBar()->AuditList();
    ASSERT_EQ(list->GetItemCount(), 1);
    boxes.clear();

    // Beside the only row, with no row selected: message 1918.
    const QPoint below(10, list->viewport()->height() - 3);
    // Makes sure the point, 3 pixels above the bottom of the viewport, really misses the row.
    // Otherwise the message checked next would prove nothing about empty space.
    ASSERT_EQ(list->itemAt(below), nullptr);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("请先选择要查看的记录。")});
    EXPECT_TRUE(stepsShown.empty());

    // On the row: its step.
    const QPoint onRow = list->visualItemRect(list->topLevelItem(0)).center();
    // The single click selects the row, and the double click then shows the selected row's step.
    // Without a selection it would ask for a record again and boxes would hold two messages.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onRow);
    ASSERT_EQ(stepsShown.size(), 1u);
    EXPECT_EQ(stepsShown[0].strUserName, QStringLiteral("Office"));
    EXPECT_EQ(stepsShown[0].nStep, 1);
    EXPECT_EQ(boxes.size(), 1u);
}

// The edit and approval buttons of the page toolbar are the main fax list's own commands: on as
// the list allows them for its selected fax, and run by the list. The reading window never offers
// approval.
TEST_F(ReadingWindowTest, PageToolbarForwardsEditAndApprovalToTheMainList)
{
    // Both ids belong to the reading toolbar, so g_bComposePreview has to be false before the
    // preview frame is made. A frame made with the compose toolbar has no action 32866 for this
    // test to look at.
    constexpr int kEdit = 32866;
    constexpr int kApprove = 32868;
    // The type and the marks are changed in the database as well, because the list takes its rows
    // from there and decides by the selected record whether the commands are allowed.
    Record_s rec = Received(4);
    rec.RecType = 2;
    rec.SubType = 1;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
    g_bComposePreview = false;
    CFaxPreviewFrame preview;   // as in the main window
    preview.resize(600, 400);
    preview.show();
    ASSERT_TRUE(preview.OpenFax(rec.StorePath, rec.FaxID, false));
    EXPECT_FALSE(preview.Action(kEdit)->isEnabled()) << "no main list";
    EXPECT_FALSE(preview.Action(kApprove)->isEnabled()) << "no main list";

    // Held by pointer so that the list can be destroyed in the middle of the test, to see the
    // buttons go off with it.
    auto list = std::make_unique<CToviFaxCView>();
    host.selected = 4;
    CFaxManager::FillList(list.get(), 4, true);
    list->selectRow(list->FindRowByRecID(rec.RecID));
    preview.UpdateCommandUI();
    EXPECT_FALSE(preview.Action(kEdit)->isEnabled()) << "no image editor in this build";
    EXPECT_FALSE(preview.Action(kApprove)->isEnabled()) << "no approval window in this build";

    // Both hooks below refer to these locals, so they must not be called after the test returns.
    // TearDown() replaces them.
    QStringList editorArguments;
    std::vector<Record_s> approvals;
    GetFaxListWindows().startImageEditor = [&](const QStringList& arguments) {
        editorArguments = arguments;
        return true;
    };
    GetFaxListWindows().openApproval = [&](const Record_s& r) { approvals.push_back(r); };
    // The same fax is selected, and only the hooks are new. Editing works on the local file and
    // goes on at once; approval stays off until the connection is up.
    preview.UpdateCommandUI();
    EXPECT_TRUE(preview.Action(kEdit)->isEnabled());
    EXPECT_FALSE(preview.Action(kApprove)->isEnabled()) << "approving needs the connection";

    // Linkwork is initialised before sending starts and the connection is made. The port is asked
    // from the server object, so the server has to exist before CreateConnect().
    ASSERT_EQ(InitLinkwork(), 1);
    TestFaxServer server;
    StartSendProc();
    CreateConnect(u"127.0.0.1", server.Port());
    // The buttons follow the connection by themselves.
    EXPECT_TRUE(PumpUntil([&] { return preview.Action(kApprove)->isEnabled(); }));

    // The list hands the editor the stored file of its record, enciphered (/C:1), and the fax's
    // subject to call it by.
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, rec.RecID));
    preview.Action(kEdit)->trigger();
    EXPECT_EQ(editorArguments, (QStringList{QStringLiteral("/F:") + stored.StorePath, QStringLiteral("/U:reader"),
                                            QStringLiteral("/C:1"), QStringLiteral("/N:Quarterly order")}));
    preview.Action(kApprove)->trigger();
    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(approvals[0].RecID, rec.RecID);

    // The main list still has the fax selected, the hook is set and the connection is up, so the
    // only thing left to keep approval off here is the reading window itself.
    CFaxViewFrame reading(true);
    reading.SetRecord(rec);
    reading.PreviewFrame()->UpdateCommandUI();
    EXPECT_TRUE(reading.PreviewFrame()->Action(kEdit)->isEnabled());
    EXPECT_FALSE(reading.PreviewFrame()->Action(kApprove)->isEnabled()) << "the reading window never approves";

    // Without the main list neither can run.
    list.reset();
    preview.UpdateCommandUI();
    EXPECT_FALSE(preview.Action(kEdit)->isEnabled());
    EXPECT_FALSE(preview.Action(kApprove)->isEnabled());
    // Calls the command directly, past the disabled button: without a list to run it, it reports
    // that it was not handled.
    EXPECT_FALSE(preview.GetPreview()->OnCommand(kEdit));

    // Sending stops before the connection closes, and Linkwork is released last. A connection left
    // open would carry over into tests that expect to be disconnected.
    StopSendProc();
    CloseConnect();
    UnInitLinkwork();
}

TEST_F(ReadingWindowTest, AFaxWithoutStepsOrFileShowsNeitherHistoryNorPages)
{
    // Only this copy of the record is changed, not the stored one. The window works from the
    // record it is given, so it looks for the file that does not exist.
    Record_s rec = Received(18);
    rec.StorePath = dir.filePath(QStringLiteral("gone.tif"));
    rec.AuditAlwaysEnable = true;
    FillHooks();
    CFaxViewFrame* frame = OpenFaxViewFrame(rec, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_FALSE(frame->ViewBar()->AuditList()->isVisible());
    EXPECT_FALSE(DialogBuilder::Item(frame->ViewBar(), 1252)->isVisible());
    EXPECT_EQ(Value(*frame, 1134), QStringLiteral("总是有效"));
    EXPECT_EQ(frame->GetPreview()->m_nPageCount, 0);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(kPrint)->isEnabled()) << "no pages, nothing to print";

    // The status bar's lock indicators show their text while their lock is on.
    CKeyLocks::SetSource([](CKeyLocks::Lock lock) { return lock == CKeyLocks::Caps; });
    frame->UpdateCommandUI();
    CKeyLocks::SetSource(nullptr);
    // The indicators are labels whose object name is their id written as text. Their text was set
    // by the update above, so they still show the test's lock state after the source has been put
    // back.
    auto indicator = [&](int id) { return frame->findChild<QLabel*>(QString::number(id))->text(); };
    EXPECT_EQ(indicator(59137), QStringLiteral("CAP"));
    EXPECT_EQ(indicator(59138), QString());
    EXPECT_EQ(indicator(59139), QString());
    SaveScreen(frame, QStringLiteral("CFaxViewFrame-nohistory"));
}

// What each command allows, by folder, permission, pages and the hooks of windows not built yet.
TEST_F(ReadingWindowTest, EnablingRulesByFolder)
{
    // The first four fields set up a case and the last four are the expected results. Whether the
    // window can reply is passed in by the caller, so a false there removes the button, which is
    // different from a button that is present but disabled.
    struct Case {
        int folder;
        bool bCanReply;
        bool bMayPrint;
        bool bHooks;
        bool bReplyButton, bReply, bForward, bPrint;
    };
    const Case cases[] = {
        {3, true, false, true, true, true, true, true},
        {4, true, false, true, true, true, true, true},
        {5, true, true, true, true, true, true, true},
        {18, false, false, true, false, false, true, true},
        {6, false, false, true, false, false, true, false},  // the fax hall needs the print permission
        {6, false, true, true, false, false, true, true},
        {4, true, true, false, true, false, false, true},    // no compose window in this build
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << c.folder << " print permission " << c.bMayPrint);
        // Clears both sets of hooks on every pass, since an earlier case has filled them and the
        // last case depends on their absence.
        GetFaxListWindows() = FaxListWindows();
        GetFaxComposeServices() = FaxComposeServices();
        if (c.bHooks)
            FillHooks();
        // Permission 30 is the one that allows printing in the fax hall. 18 is granted in both
        // cases, so the two lists differ in nothing else.
        CServer::Permission.ParsePerm(c.bMayPrint ? QStringLiteral("18|30") : QStringLiteral("18"));
        CFaxViewFrame frame(c.bCanReply);
        frame.SetRecord(Received(c.folder));
        frame.UpdateCommandUI();
        EXPECT_EQ(frame.Action(kReply) != nullptr, c.bReplyButton);
        if (QAction* reply = frame.Action(kReply)) {
            EXPECT_EQ(reply->isEnabled(), c.bReply);
        }
        EXPECT_EQ(frame.Action(kForward)->isEnabled(), c.bForward);
        EXPECT_EQ(frame.Action(kPrint)->isEnabled(), c.bPrint);
        EXPECT_TRUE(frame.Action(kMarkRead)->isEnabled());
        EXPECT_TRUE(frame.Action(kMarkUnread)->isEnabled());
        EXPECT_FALSE(frame.Action(kBlock)->isEnabled()) << "not connected";
        EXPECT_TRUE(frame.Action(CFaxViewFrame::ID_FILE_CLOSEFAX)->isEnabled());
        frame.close();
    }

    // Without pages nothing can be printed, even with the permission. With pages, folder 6 asks
    // for the permission, while 4 and 60 print without it.
    const struct {
        int pages;
        bool bMayPrint;
        int folder;
        bool bEnabled;
    } printRules[] = {{0, true, 4, false}, {1, false, 4, true}, {1, false, 6, false}, {1, true, 6, true}, {2, false, 60, true}};
    for (const auto& r : printRules)
        EXPECT_EQ(CFaxViewBar::IsPrintEnabled(r.pages, r.bMayPrint, r.folder), r.bEnabled) << r.pages << r.folder;
}

// Brings both sides to one pixel format before they are compared, since QImage can treat images of
// different formats as unequal even when they look the same.
QImage Pixels(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(ReadingWindowTest, RibbonButtonsShowTheirPicturesOverTheirTexts)
{
    // Both strips hold square pictures side by side, so the height is also the cell width. The
    // highest index used below is 10, for Forward, which needs 11 cells: in the large strip it
    // covers x from 320 to 351.
    const QPixmap large = LoadSkinBitmap(120);
    const QPixmap small = LoadSkinBitmap(121);
    ASSERT_EQ(large.height(), 32);
    ASSERT_EQ(small.height(), 16);
    ASSERT_GE(large.width(), 11 * 32);
    ASSERT_GE(small.width(), 11 * 16);

    CFaxViewFrame frame(true);
    auto* appButton = frame.findChild<QToolButton*>(QStringLiteral("1132"));
    ASSERT_NE(appButton, nullptr);
    EXPECT_EQ(appButton->text(), QStringLiteral("主菜单"));
    EXPECT_EQ(appButton->size(), QSize(45, 45));
    const QPixmap appPicture = LoadSkinBitmap(119);
    ASSERT_EQ(appPicture.size(), QSize(45, 45));
    EXPECT_EQ(Pixels(appButton->icon().pixmap(45, 45)), Pixels(appPicture));

    // Pairs each command with the position of its picture in the strips. The positions do not
    // follow the order of the buttons.
    const std::pair<int, int> images[] = {{kReply, 7}, {kForward, 10}, {kBlock, 5}, {kMarkRead, 8}, {kMarkUnread, 9}, {kPrint, 4}};
    for (const auto& [id, index] : images) {
        SCOPED_TRACE(id);
        QAction* action = frame.Action(id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(Pixels(action->icon().pixmap(32, 32)), Pixels(large.copy(index * 32, 0, 32, 32)));
        EXPECT_EQ(Pixels(action->icon().pixmap(16, 16)), Pixels(small.copy(index * 16, 0, 16, 16)));
        // Finds the ribbon button through its default action, because the action alone does not
        // tell how its button is laid out.
        QToolButton* button = nullptr;
        for (QToolButton* tool : frame.findChildren<QToolButton*>())
            button = tool->defaultAction() == action ? tool : button;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(button->text().isEmpty());
    }
    frame.close();
}

TEST_F(ReadingWindowTest, BlockThisNumberNeedsASenderNotBlockedYetAndAConnection)
{
    // Number 8002 is blocked from the start and 8001 is not. The same variable later receives the
    // rows that are looked up.
    BlackInf_s blocked;
    blocked.BlackNum = QStringLiteral("8002");
    ASSERT_TRUE(CDBBlack::AddBlackList(blocked));
    EXPECT_FALSE(CFaxViewBar::IsBlockNumberEnabled(QStringLiteral("8001"), false)) << "disconnected";

    CFaxViewFrame frame(true);
    frame.SetRecord(Received(4));
    // Called directly, since the action is disabled while disconnected and triggering it would do
    // nothing. The single box shows that the failure is reported without asking the question
    // first.
    frame.ViewBar()->OnBlockNumber();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("连接服务器失败。"));

    ASSERT_EQ(InitLinkwork(), 1);
    TestFaxServer server;
    StartSendProc();
    CreateConnect(u"127.0.0.1", server.Port());
    // Both ends are waited for: the client may consider itself connected before the server object
    // has taken the connection.
    ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));

    // Blanks around the number and an extension after the colon are ignored in the look-up, so "
    // 8002 " and "8002:15" count as the blocked 8002. An empty sender has nothing to block.
    const struct {
        const char* sendNum;
        bool bEnabled;
    } rules[] = {{"", false}, {"8002", false}, {" 8002 ", false}, {"8002:15", false}, {"8001", true}, {"5566:1", true}};
    for (const auto& r : rules)
        EXPECT_EQ(CFaxViewBar::IsBlockNumberEnabled(QString::fromLatin1(r.sendNum), true), r.bEnabled) << r.sendNum;
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.Action(kBlock)->isEnabled());

    // No: nothing is sent or stored.
    yesNoAnswer = IDNO;
    frame.Action(kBlock)->trigger();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], QStringLiteral("确定要阻止该号码吗?如果您阻止了该号码，该号码将无法发送传真给\n系统。"));
    EXPECT_FALSE(CDBBlack::GetBlackListByNum(QStringLiteral("8001"), blocked));

    // Yes: the server is told the number, as the list tells it, and the number is blocked here.
    yesNoAnswer = IDYES;
    frame.Action(kBlock)->trigger();
    // Sending goes on in the background after the command returns, so the test waits for two
    // frames before it looks at them.
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 2; }));
    // An exact comparison, so it also shows that the attempt answered with No sent nothing before
    // these two.
    ASSERT_EQ(server.Opcodes(), (std::vector<uint8_t>{150, 165}));
    const TestFaxServer::Bytes numberTags = {3, 0,
                                             176, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                             177, 2, 4, 0, 0, 0, '8', '0', '0', '1',
                                             178, 2};
    const TestFaxServer::Bytes body = server.Frames()[0].body;
    // Only the beginning of the body is compared. This check keeps the range taken from it below
    // within its bounds.
    ASSERT_GE(body.size(), numberTags.size());
    EXPECT_EQ(TestFaxServer::Bytes(body.begin(), body.begin() + long(numberTags.size())), numberTags);
    ASSERT_TRUE(CDBBlack::GetBlackListByNum(QStringLiteral("8001"), blocked));
    EXPECT_EQ(blocked.Remark, QStringLiteral("阻止该号码的是:Sales"));
    frame.UpdateCommandUI();
    // The connection is still up, so it is the new entry in the black list that turns the command
    // off.
    EXPECT_FALSE(frame.Action(kBlock)->isEnabled()) << "blocked already";

    StopSendProc();
    CloseConnect();
    UnInitLinkwork();
}

TEST_F(ReadingWindowTest, MarkingWritesTheRecordBackAndRecountsTheFolder)
{
    // The list is filled after the record is stored, so it has a row for the fax whose unread
    // state the window's commands must also update.
    CToviFaxCView view;
    host.selected = 4;
    Record_s rec = Received(4);
    CFaxManager::FillList(&view, 4, true);
    const QString caption = FolderName(4);
    CFaxViewFrame frame(true);
    frame.SetRecord(rec);

    frame.Action(kMarkUnread)->trigger();
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, rec.RecID));
    EXPECT_EQ(stored.SubType, 2 | 4) << "only the read bit changes";
    // One unread fax adds "(1)" to the folder's name. Marking it read again brings the plain name
    // back, without a zero.
    EXPECT_EQ(host.captions[caption], caption + QStringLiteral("(1)"));
    EXPECT_TRUE(view.Model()->IsUnreadAt(view.FindRowByRecID(rec.RecID)));

    frame.Action(kMarkRead)->trigger();
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, rec.RecID));
    EXPECT_EQ(stored.SubType, 1 | 2 | 4);
    EXPECT_EQ(host.captions[caption], caption);
    EXPECT_FALSE(view.Model()->IsUnreadAt(view.FindRowByRecID(rec.RecID)));
}

// The window's copy is old by the time it is marked: a move or a delete made in the list since
// stays, and only the read bit of the stored record changes.
TEST_F(ReadingWindowTest, MarkingKeepsWhatTheListChangedSinceTheWindowOpened)
{
    Record_s rec = Received(4);
    CFaxViewFrame frame(true);
    frame.SetRecord(rec);

    // The list's delete moves the fax into the deleted folder.
    Record_s moved;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(moved, rec.RecID));
    moved.FolderID = SystemFolder::Deleted;
    moved.Title = QStringLiteral("Renamed in the list");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(moved));
    frame.Action(kMarkUnread)->trigger();
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, rec.RecID));
    EXPECT_EQ(stored.FolderID, SystemFolder::Deleted) << "the move stays";
    EXPECT_EQ(stored.Title, QStringLiteral("Renamed in the list"));
    EXPECT_EQ(stored.SubType, 2 | 4);

    // Deleted for good: marking stores nothing.
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(rec.RecID));
    // The window is still open with its old copy, so the command can be given; it must not bring
    // the record back from that copy.
    frame.Action(kMarkRead)->trigger();
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(stored, rec.RecID)) << "a deleted fax is not written back";
}

TEST_F(ReadingWindowTest, ReplyForwardAndPrintHandTheFaxOn)
{
    FillHooks();
    const Record_s rec = Received(4);
    CFaxViewFrame* frame = OpenFaxViewFrame(rec, true);
    frame->Action(kReply)->trigger();
    ASSERT_EQ(composed.size(), 1u);
    // A reference into the vector, which the next hand-over may move. It is therefore not used
    // after Forward is triggered below.
    const Record_s& reply = composed[0].first;
    EXPECT_FALSE(composed[0].second) << "a new fax, not a draft";
    EXPECT_EQ(reply.Title, QStringLiteral("回复:Quarterly order"));
    // The sender of the fax becomes the receiver of the reply. The copies (9911:3) are dropped,
    // and RecID 0 keeps the reply from being taken for the stored fax.
    EXPECT_EQ(reply.TargetNum, QStringLiteral("8001"));
    EXPECT_EQ(reply.StorePath, rec.StorePath);
    EXPECT_EQ(reply.Remark, QStringLiteral("urgent"));
    EXPECT_TRUE(reply.CCNum.isEmpty());
    EXPECT_EQ(reply.RecID, 0);
    // The reading window closes once it has handed the fax over.
    EXPECT_TRUE(PumpUntil([] { return CFaxViewFrame::OpenFrames().empty(); }));

    EXPECT_EQ(composeToolbars, std::vector<bool>{true}) << "the compose window gets the compose toolbar";

    // A reading window made after a compose window gets the reading toolbar.
    frame = OpenFaxViewFrame(rec, false);
    // Tells the toolbars apart by one action from each: 32866 is found in the reading toolbar, and
    // 32862 is absent from it.
    EXPECT_NE(frame->PreviewFrame()->Action(32866), nullptr);
    EXPECT_EQ(frame->PreviewFrame()->Action(32862), nullptr);
    EXPECT_FALSE(g_bComposePreview);
    frame->Action(kForward)->trigger();
    EXPECT_EQ(composeToolbars, (std::vector<bool>{true, true}));
    ASSERT_EQ(composed.size(), 2u);
    const Record_s& forward = composed[1].first;
    EXPECT_FALSE(composed[1].second);
    // A forward keeps the subject without the reply's prefix and leaves the receiver empty for the
    // user to fill in.
    EXPECT_EQ(forward.Title, QStringLiteral("Quarterly order"));
    EXPECT_TRUE(forward.TargetNum.isEmpty());
    EXPECT_EQ(forward.StorePath, rec.StorePath);
    EXPECT_EQ(forward.Remark, QStringLiteral("urgent"));
    EXPECT_TRUE(PumpUntil([] { return CFaxViewFrame::OpenFrames().empty(); }));

    // Printing hands the viewer's deciphered copy to the main list's printing, which asks for the
    // printer first.
    CToviFaxCView list;
    std::vector<bool> asked;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    CToviFaxCView::SetPrinterChooser([&asked, pdf](QWidget*, QPrinter& printer, bool autoPrint) {
        asked.push_back(autoPrint);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    frame = OpenFaxViewFrame(rec, false);
    frame->Action(kPrint)->trigger();
    // Printing starts after the command has returned, so events are processed until the chooser
    // has been asked. Only then is the chooser put back.
    EXPECT_TRUE(PumpUntil([&asked] { return !asked.empty(); }));
    CToviFaxCView::SetPrinterChooser(nullptr);
    // The chooser was asked once, and not for automatic printing. The PDF it chose then has to
    // hold the three pages of the fax.
    EXPECT_EQ(asked, std::vector<bool>{false});
    EXPECT_EQ(PdfPages(pdf), 3);
}

TEST_F(ReadingWindowTest, OpeningFromTheListMakesOneWindowPerRecord)
{
    GetFaxListWindows().openReading = OpenFaxViewFrame;
    CToviFaxCView view;
    view.resize(900, 300);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    host.selected = 4;
    // Both records share one fax id and one file, so only RecID can show which window belongs to
    // which row.
    const Record_s first = Received(4);
    Record_s second = Received(4);
    CFaxManager::FillList(&view, 4, true);
    ASSERT_EQ(view.Model()->rowCount(), 2);

    // Double click on one row, Enter on the other: a window for each, on a copy of its record.
    const int row = view.FindRowByRecID(first.RecID);
    view.selectRow(row);
    EXPECT_TRUE(view.IsOpenEnabled());
    const QRect cell = view.visualRect(view.Model()->index(row, 0));
    // The event sequence of a real double click: press, release, then the double click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(CFaxViewFrame::OpenFrames().size(), 1u);
    view.selectRow(view.FindRowByRecID(second.RecID));
    // The reading window that has just opened may have taken the activation, so the list takes it
    // back and gets the focus before the key is sent.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    // A copy of the list, in opening order. It keeps its pointers when a window closes, so after
    // the close command below the open windows are asked for again.
    const std::list<CFaxViewFrame*> frames = CFaxViewFrame::OpenFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.front()->ViewBar()->GetRecord().RecID, first.RecID);
    EXPECT_EQ(frames.back()->ViewBar()->GetRecord().RecID, second.RecID);
    EXPECT_TRUE(frames.front()->CanReply()) << "a received fax can be answered";
    second.Title = QStringLiteral("changed elsewhere");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(second));
    EXPECT_EQ(frames.back()->ViewBar()->GetRecord().Title, QStringLiteral("Quarterly order")) << "a copy";

    // Closing a window, by its command or as the main window does, takes it off the list.
    frames.front()->Action(CFaxViewFrame::ID_FILE_CLOSEFAX)->trigger();
    ASSERT_TRUE(PumpUntil([] { return CFaxViewFrame::OpenFrames().size() == 1; }));
    EXPECT_EQ(CFaxViewFrame::OpenFrames().front()->ViewBar()->GetRecord().RecID, second.RecID);
    // Here the windows are off the list as soon as the call returns, while closing by the window's
    // own command needed events to be processed first.
    CloseFaxViewFrames();
    EXPECT_TRUE(CFaxViewFrame::OpenFrames().empty());

    // The sent folder: no Reply. Several rows: nothing opens.
    host.selected = 18;
    const Record_s sent = Received(18);
    CFaxManager::FillList(&view, 18, true);
    view.selectRow(view.FindRowByRecID(sent.RecID));
    view.OnOpen();
    ASSERT_EQ(CFaxViewFrame::OpenFrames().size(), 1u);
    EXPECT_FALSE(CFaxViewFrame::OpenFrames().front()->CanReply());
    CloseFaxViewFrames();
    // Adds a second row to the sent folder so that selecting all makes a selection of several.
    // OnOpen() is then called although the command is disabled, and has to refuse by itself.
    Received(18);
    CFaxManager::FillList(&view, 18, true);
    view.selectAll();
    EXPECT_FALSE(view.IsOpenEnabled());
    view.OnOpen();
    EXPECT_TRUE(CFaxViewFrame::OpenFrames().empty());

    // The fax hall opens nothing.
    host.selected = 6;
    const Record_s hall = Received(6);
    CFaxManager::FillList(&view, 6, true);
    view.selectRow(view.FindRowByRecID(hall.RecID));
    view.OnOpen();
    EXPECT_TRUE(CFaxViewFrame::OpenFrames().empty());
}

TEST_F(ReadingWindowTest, DraftsGoToTheComposeWindowOnceItExists)
{
    GetFaxListWindows().openReading = OpenFaxViewFrame;
    CToviFaxCView view;
    host.selected = 21;
    const Record_s draft = Received(21);
    CFaxManager::FillList(&view, 21, true);
    // The draft is the only record in the folder, so row 0 is its row.
    view.selectRow(0);
    EXPECT_FALSE(view.IsOpenEnabled()) << "no compose window in this build";
    view.OnOpen();
    EXPECT_TRUE(composed.empty());
    EXPECT_TRUE(CFaxViewFrame::OpenFrames().empty()) << "a draft never opens in a reading window";

    FillHooks();
    // Nothing was reselected or refilled: whether opening is allowed is worked out at each call,
    // so the new hook counts at once.
    EXPECT_TRUE(view.IsOpenEnabled());
    view.OnOpen();
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_TRUE(composed[0].second) << "edited as the draft";
    // The draft keeps its RecID, unlike a reply, which is handed over with 0.
    EXPECT_EQ(composed[0].first.RecID, draft.RecID);
    EXPECT_TRUE(CFaxViewFrame::OpenFrames().empty());
}

TEST_F(ReadingWindowTest, DetailsPaneSplitsItsWidthInHalves)
{
    CFaxViewBar bar(nullptr);
    bar.InitPane();
    const QSize minimum = bar.minimumSize();
    // Compares with the size of a second, newly made pane, because the first one's own size may
    // have changed by now.
    EXPECT_EQ(minimum, CFaxViewBar(nullptr).size()) << "the pane never gets smaller than it was made";
    bar.show();
    bar.resize(1200, minimum.height());
    // Half of the 1200 pixels set above. The fields on the left end a scaled 30 before 600, labels
    // and the history begin at 600, the two time values a scaled 120 further on, and the history
    // ends at 1190.
    const int half = 600;
    for (int id : {1106, 1107, 1108, 1109, 1110, 1031, 1135}) {
        const QRect rc = DialogBuilder::Item(&bar, id)->geometry();
        EXPECT_EQ(rc.right() + 1, half - FontScaledWidth(30, bar.font())) << id;
        // The left edge does not depend on the pane's width: it stays at 63 dialog units,
        // converted with the pane's font.
        EXPECT_EQ(rc.left(), DialogBuilder::MapDialogRect(bar.font(), QRect(63, 0, 1, 1)).left()) << id;
    }
    for (int id : {1164, 1165, 1252, 1251})
        EXPECT_EQ(DialogBuilder::Item(&bar, id)->x(), half) << id;
    for (int id : {1133, 1134})
        EXPECT_EQ(DialogBuilder::Item(&bar, id)->x(), half + FontScaledWidth(120, bar.font())) << id;
    EXPECT_EQ(DialogBuilder::Item(&bar, 1251)->geometry().right() + 1, 1200 - 10);

    // Labels and values are light blue and take the focus only when clicked.
    for (int id : {1031, 1099, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1133, 1134, 1135,
                   1164, 1165, 1252}) {
        EXPECT_EQ(DialogBuilder::Item(&bar, id)->palette().color(QPalette::Base), QColor(189, 219, 255)) << id;
        EXPECT_EQ(DialogBuilder::Item(&bar, id)->focusPolicy(), Qt::ClickFocus) << id;
    }
}

} // namespace
