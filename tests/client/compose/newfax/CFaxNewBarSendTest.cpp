// Sending and saving from the compose window over loopback: the queued record and its stored
// file, the upload and the seal history the server receives, drafts kept once and reopened, the
// close question of reopened records, Save As, and a record loaded with the user's own flows and
// default copies.
#include "CClientDBManager.h"
#include "CDBFaxPageCfg.h"
#include "CDBGlobalCfg.h"
#include "CDBUser.h"
#include "CDlgSelCheckor.h"
#include "CEditEx.h"
#include "CMFCRibbonDateTimeCtrl.h"
#include "CPreferences.h"
#include "COutbox.h"
#include "ContactsServices.h"
#include "FaxNewFrameFixture.h"
#include "NotConnected.h"
#include "PdfTools.h"
#include "StoredCipher.h"
#include "TestFaxFiles.h"
#include "TestModal.h"

#include <QFileDialog>
#include <QPushButton>

// Drives real compose windows through their pane and ribbon commands and checks what is left
// behind: the local records by folder number, the files on disk and the frames a loopback server
// received. A window reads the user, the permissions and the global configuration when it opens,
// so tests set these before Open(). Most then compose a fax, run a command and pump events until
// g_FaxNewFrames is empty. The fixture collects message box texts in boxes and takes the replies
// from answers, so boxes is cleared right before a step whose messages count. Handlers for modal
// dialogs have to be registered before the command that opens the dialog.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// PrintTo has to stand in the namespace of QString, because googletest finds it by
// argument-dependent lookup. With it a failed comparison prints the text itself.
QT_END_NAMESPACE

namespace {

// Separates the steps of a flow. A stored flow has no spaces around it, as in U3→U2, while the box
// shows a space on each side where the window itself joined two parts.
const QString kArrow{QChar(0x2192)};

// Holds the users, configuration and helpers the tests share. The helpers that assert inside a
// void function leave just that helper on failure: the failure is recorded, but the calling test
// goes on.
class FaxNewBarSendTest : public FaxNewFrameTest {
protected:
    // Users 2 and 3 give the window something to resolve: U2 or the number 88002 is shown as
    // 李四[88002], and 66003 as 王五[66003]. The number 66001, used further down, belongs to no user
    // added here and so stays bare.
    void SetUp() override
    {
        FaxNewFrameTest::SetUp();
        AddUser(2, "李四", "88002", "");
        AddUser(3, "王五", "66003", "");
        SetMe(QString(), QString(), QString());
        // The permissions in force are held in CServer::Permission, apart from the Permission text
        // of the user record that SetMe writes. A test that needs another set parses it again
        // before it opens its window.
        CServer::Permission.ParsePerm(QStringLiteral("1|2|3|4|8|9|11|13|14|27"));
    }

    static void AddUser(int id, const char* name, const char* fax, const char* badges)
    {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = QStringLiteral("u%1").arg(id);
        user.SUserName = QString::fromUtf8(name);
        user.FaxTel = QString::fromUtf8(fax);
        user.BadgeList = QString::fromUtf8(badges);
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }

    // The logged-on user 张三 at 88001 with these own flows and default copies (set before a
    // window opens: its set-up reads them).
    static void SetMe(const QString& checkExp, const QString& badgeExp, const QString& sendCC)
    {
        // Starts from the current user so that the fields not set here stay, among them the log-on
        // id with which Deciphered opens stored files.
        UserInfo_s me = CServer::GetUserInfo();
        me.SUserName = QStringLiteral("张三");
        me.FaxTel = QStringLiteral("88001");
        me.CheckExp = checkExp;
        me.BadgeExp = badgeExp;
        me.SendCC = sendCC;
        me.Permission = QStringLiteral("1|2|3|4|8|9|11|13|14|27");
        CServer::SetUserInfo(me, true);
        // SetUp has already stored this user once, so a test calling SetMe again would meet its
        // own row. Deleting first makes the call repeatable, and the result is ignored because
        // there may be no row yet.
        CDBUser::DelLocalUser(me.SUserID);
        ASSERT_TRUE(CDBUser::AddLocalUser(me));
    }

    // checkLast sets the side of the user's own flow for approvals and badges alike. With own flow
    // U2 and a record's U3, true gives 王五 before 李四 and false the reverse.
    static void SetGlobal(bool hideCC, bool checkLast)
    {
        GlobalCfg_s cfg;
        cfg.HideCC = hideCC;
        cfg.CheckExpLast = checkLast;
        cfg.BadgeExpLast = checkLast;
        // The new values start from a default GlobalCfg_s, so fields not named here go back to
        // their defaults. The old row is read just to choose between changing and adding.
        GlobalCfg_s old;
        if (CDBGlobalCfg::GetGlobalCfg(old))
            ASSERT_TRUE(CDBGlobalCfg::ModiGlobalCfg(cfg));
        else
            ASSERT_TRUE(CDBGlobalCfg::AddGlobalCfg(cfg));
    }

    // Sets the text without moving the focus, so whatever the window does when a box is left does
    // not happen here. The item must be a CEditEx or a QLineEdit, since the second cast is not
    // checked.
    static void Type(CFaxNewBar* bar, int nID, const QString& text)
    {
        QWidget* edit = DialogBuilder::Item(bar, nID);
        if (auto* formula = qobject_cast<CEditEx*>(edit))
            formula->setText(text);
        else
            static_cast<QLineEdit*>(edit)->setText(text);
    }

    // A window whose fax list holds the merge of a two-page and a one-page fax, shown in the
    // preview; its merged file's bytes.
    QByteArray Compose(CFaxNewFrame* frame, const QString& recipients, const QString& subject)
    {
        CFaxNewBar* bar = frame->FaxNewBar();
        // The message carries the address of the loop's own copy, which ends with the pass. It
        // therefore has to be handled before Send returns; a posted message would find a dead
        // string.
        for (QString fax : {Fax(QStringLiteral("a.tif"), 2, 1), Fax(QStringLiteral("b.tif"), 1, 5)})
            Send(frame, WM_FAXNEW_ADDFILE, WParam(&fax));
        bar->OnMerge();
        // EXPECT is needed here because the ASSERT macros return without a value and this function
        // returns bytes. After a failed merge the steps below still run.
        EXPECT_EQ(bar->FaxList()->GetCount(), 1);
        bar->FaxList()->SelectItem(0);
        bar->OnPreviewFile();
        Type(bar, CFaxNewBar::IDC_RECIPIENTS, recipients);
        Type(bar, CFaxNewBar::IDC_SUBJECT, subject);
        // The text of a list entry is the path of its file. The bytes are read before any sending
        // or saving, as the plain reference for the stored and uploaded copies; an empty result
        // means the file could not be opened.
        QFile merged(bar->FaxList()->GetItemText(0));
        return merged.open(QIODevice::ReadOnly) ? merged.readAll() : QByteArray();
    }

    // The save dialog answers with path, under the type of that row of its list (the last, every
    // file, when none is given).
    static void AnswerSaveDialog(const QString& path, int filterRow = -1)
    {
        // The handler runs later, inside the command that opens the dialog, so it captures the
        // path and row by value. A row past the end of the list would give an empty filter text.
        OnNextModal<QFileDialog>([path, filterRow](QFileDialog* dialog) {
            const QStringList filters = dialog->nameFilters();
            const QString filter = filterRow < 0 ? filters.constLast() : filters.value(filterRow);
            dialog->selectNameFilter(filter);
            // As the user's pick in the type list does.
            emit dialog->filterSelected(filter);
            // The name box is found by the object name it has in Qt's own dialog, so this works
            // with the widget version of the dialog and not with a native one.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own accept still runs through the cast.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    // Reads the folder afresh on each call and returns copies, so a record held by a test outlives
    // its row. The folders used below are 8 for queued faxes, 15 for those awaiting approval and
    // 21 for drafts. Calling front() or back() on the result needs a record to be there.
    static std::vector<Record_s> Folder(int folderId)
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, folderId);
        return records;
    }

    // Undoes exactly one layer of enciphering with the log-on id, so a file enciphered twice would
    // not match the plain pages.
    QByteArray Deciphered(const QString& stored)
    {
        const QString plain = dir.filePath(QStringLiteral("plain.bin"));
        // All calls share one output path. Removing the old file keeps an earlier result from
        // being read as this one.
        QFile::remove(plain);
        // A marker instead of empty bytes keeps a failed decipher from passing for an empty file,
        // and it names the cause in the failure output.
        if (!DecryptFileTo(stored, plain, CServer::GetUserInfo().LoginID))
            return QByteArray("<not deciphered>");
        QFile file(plain);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Works on a copy of the opcodes received so far, so a waiting loop has to call it again on
    // each turn to see new frames.
    size_t Count(uint8_t opcode)
    {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return size_t(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
};

TEST_F(FaxNewBarSendTest, SendQueuesTheMergedFaxAndTheOutboxUploadsIt)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    const QByteArray pages = Compose(frame, QStringLiteral("88001;"), QStringLiteral("合同"));
    ASSERT_FALSE(pages.isEmpty());
    CFaxPreview* preview = frame->GetPreview();
    ASSERT_EQ(preview->m_nPageCount, 3);
    // The two texts differ in the repeat. The first lists each badge once and becomes SealExp,
    // U7B1|U7B2; the second keeps every placing, and its three entries give the three seal frames
    // checked below.
    preview->m_strBadgeItems = QStringLiteral("U7B1|U7B2");
    preview->m_strBadgeItems2 = QStringLiteral("U7B1|U7B2|U7B1");
    // Drops the frames received while the window was set up, so the searches below see just what
    // this send causes.
    server.ClearReceived();
    boxes.clear();

    DialogBuilder::Item(bar, CFaxNewBar::ID_SEND)->setFocus();
    static_cast<QPushButton*>(DialogBuilder::Item(bar, CFaxNewBar::ID_SEND))->click();
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); })) << "the window closes without asking";
    // The list of windows can be empty while a window still waits for its deferred delete. Running
    // those deletes now lets its clean-up finish before the folder is listed below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const std::vector<Record_s> queued = Folder(8);
    ASSERT_EQ(queued.size(), 1u);
    const Record_s& rec = queued[0];
    EXPECT_EQ(rec.Status, QStringLiteral("00"));
    // The flag is tested as a bit mask, because SubType may carry other bits as well.
    EXPECT_EQ(rec.SubType & COutbox::UPLOAD_FLAG, COutbox::UPLOAD_FLAG);
    EXPECT_EQ(rec.RecType, 1);
    EXPECT_EQ(rec.TargetNum, QStringLiteral("88001"));
    EXPECT_EQ(rec.SendNum, QStringLiteral("88001"));
    EXPECT_EQ(rec.Title, QStringLiteral("合同"));
    EXPECT_EQ(rec.Type, QStringLiteral("01"));
    EXPECT_EQ(rec.PageNum, 3);
    EXPECT_EQ(rec.SealExp, QStringLiteral("U7B1|U7B2"));
    EXPECT_EQ(rec.UserID, kUserId);
    // With no channel chosen the record holds -1, which leaves the fax free to go on any channel.
    EXPECT_EQ(rec.SendCh, -1);
    EXPECT_TRUE(rec.AuditAlwaysEnable);
    EXPECT_TRUE(rec.StorePath.startsWith(GetSendFilePath(CServer::GetUserInfo(), true)));
    EXPECT_EQ(Deciphered(rec.StorePath), pages) << "enciphered once with the log-on id";
    // The folder held the plain merged file while the window was open. Exactly one name may
    // remain, that of the enciphered copy the record points to.
    EXPECT_EQ(QDir(GetSendFilePath(CServer::GetUserInfo(), true)).entryList(QDir::Files),
              QStringList{QFileInfo(rec.StorePath).fileName()})
        << "the plain merged file went with the window";

    // The upload runs on after the window has closed, so the test waits for frame 143 before it
    // takes its copy of the frames.
    ASSERT_TRUE(PumpUntil([&] { return Count(143) >= 1; }, 15000));
    const auto frames = server.Frames();
    std::vector<TestFaxServer::Bytes> seals;
    for (const auto& f : frames)
        if (f.opcode == 166)
            seals.push_back(f.body);
    // Builds the expected body for one placed badge; just the item in tag 215 varies. The
    // comparison below is by whole list, so order and repeats count: U7B1, U7B2, U7B1 has to
    // arrive as three frames.
    const auto history = [](const char* item) {
        return TestTagRecord().Int(213, 0).Int(214, 0).Text(215, item).Text(216, "02").Text(217, "").Text(218, "").Encode();
    };
    EXPECT_EQ(seals, (std::vector<TestFaxServer::Bytes>{history("U7B1"), history("U7B2"), history("U7B1")}));
    // The upload is read from the first frame 132. If there is none, from ends at frames.size().
    size_t from = 0;
    while (from < frames.size() && frames[from].opcode != 132)
        ++from;
    TestFaxFiles::Upload upload;
    std::string error;
    ASSERT_TRUE(TestFaxFiles::ReadUpload(frames, from, upload, error)) << error;
    // The server side gets the plain pages, although the stored file is enciphered: the content
    // equals the merged file's bytes and not those on disk.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(upload.content.data()), int(upload.content.size())), pages);
    EXPECT_EQ(upload.recId, uint32_t(rec.RecID));
}

TEST_F(FaxNewBarSendTest, OwnApprovalFlowSendsToPendingApproval)
{
    // Set before Open(), because the window puts the user's own flow into the approval box during
    // its set-up.
    SetMe(QStringLiteral("U2"), QString(), QString());
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_AUDITEXP), QStringLiteral("李四[88002]"));
    EXPECT_FALSE(bar->IsSaved()) << "the set-up wrote the own flow";
    Compose(frame, QStringLiteral("甲[66001];"), QStringLiteral("合同"));
    boxes.clear();
    bar->OnSend();
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    // The own flow alone diverts the fax: it lands in folder 15 with status 08, where a fax
    // without a flow goes to folder 8 with status 00.
    const std::vector<Record_s> pending = Folder(15);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Status, QStringLiteral("08"));
    EXPECT_EQ(pending[0].CheckExp, QStringLiteral("U2"));
    // The test sets no approval time, yet the record has to carry one.
    EXPECT_FALSE(pending[0].CheckTime.isEmpty());
    EXPECT_TRUE(Folder(8).empty());
}

// Offline, a fax sent is queued all the same and waits for a log-on: the user hears so once, with
// the offer of the log-on.
TEST_F(FaxNewBarSendTest, AFaxSentOfflineIsQueuedAndTheLogOnOfferedOnce)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    Compose(frame, QStringLiteral("甲[66001];"), QStringLiteral("合同"));
    // Switched after composing, so just the send itself runs offline.
    CServer::m_enumLogMode = LOGIN_OFFLINE;
    QStringList offers;
    // The hook takes the place of the real offer and records its text. It refers to the local
    // list, so it has to be removed before the test ends.
    SetLogOnOffer([&offers](QWidget*, const QString& text) { offers.append(text); });
    boxes.clear();
    bar->OnSend();
    SetLogOnOffer(nullptr);
    // The log-on mode is static and would carry over to later tests, so it is put back before the
    // first ASSERT that could leave this one.
    CServer::m_enumLogMode = LOGIN_ONLINE;
    // Comparing the whole list checks the text and the count together: a second offer would fail
    // here.
    EXPECT_EQ(offers, QStringList{LoadUiString(40648)});
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    const std::vector<Record_s> queued = Folder(8);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SubType & COutbox::UPLOAD_FLAG, COutbox::UPLOAD_FLAG) << "it waits to go up";
}

TEST_F(FaxNewBarSendTest, RefusedSendRecordsNothing)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    Compose(frame, QString(), QStringLiteral("合同"));
    boxes.clear();
    bar->OnSend();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("请选择收件人")});
    EXPECT_TRUE(Folder(8).empty());
    // A refused send has to leave the window open, so that the user can add the recipient and try
    // again.
    EXPECT_EQ(g_FaxNewFrames.size(), 1u);
    // Compose has already put the merged file into this folder. A second file would be a stored
    // copy made before the refusal.
    EXPECT_EQ(QDir(GetSendFilePath(CServer::GetUserInfo(), true)).entryList(QDir::Files).size(), 1u) << "only the merge";
}

TEST_F(FaxNewBarSendTest, DraftsAreKeptOnceReopenedAndRemovedBySending)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    const QByteArray pages = Compose(frame, QStringLiteral("88001;"), QStringLiteral("草稿"));
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_SAVE));
    EXPECT_TRUE(bar->IsSaved());
    EXPECT_FALSE(bar->IsCommandEnabled(CFaxNewBar::ID_SAVE));
    // Saving has just disabled the save command. Changing the subject makes the window unsaved
    // again, and the second save then has to update the first draft's record instead of adding
    // one.
    Type(bar, CFaxNewBar::IDC_SUBJECT, QStringLiteral("草稿二"));
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_SAVE));
    std::vector<Record_s> drafts = Folder(21);
    ASSERT_EQ(drafts.size(), 1u) << "two saves, one draft";
    EXPECT_EQ(drafts[0].Title, QStringLiteral("草稿二"));
    // Drafts have record type 3, sent faxes type 1.
    EXPECT_EQ(drafts[0].RecType, 3);
    EXPECT_EQ(Deciphered(drafts[0].StorePath), pages);
    EXPECT_EQ(bar->GetRecID(), drafts[0].RecID);

    // The draft reopens without unsaved changes and closes without a question.
    boxes.clear();
    // Loads the draft straight into a second window while the first still edits it.
    // OpenFaxNewFrame would bring up the first window instead.
    CFaxNewFrame* reopened = Open();
    reopened->LoadRecord(drafts[0], true);
    CFaxNewBar* draftBar = reopened->FaxNewBar();
    EXPECT_TRUE(draftBar->IsSaved());
    EXPECT_TRUE(draftBar->IsEditingDraft());
    EXPECT_EQ(draftBar->ControlText(CFaxNewBar::IDC_SUBJECT), QStringLiteral("草稿二"));
    // The recipient was typed as the bare number 88001. Loading resolves it to the logged-on
    // user's name and number.
    EXPECT_EQ(draftBar->ControlText(CFaxNewBar::IDC_RECIPIENTS), QStringLiteral("张三[88001];"));
    ASSERT_EQ(draftBar->FaxList()->GetCount(), 1);
    // The list of the reopened draft holds a deciphered working copy, so its raw bytes equal the
    // merge while the stored file stays enciphered.
    QFile work(draftBar->FaxList()->GetItemText(0));
    ASSERT_TRUE(work.open(QIODevice::ReadOnly));
    EXPECT_EQ(work.readAll(), pages);
    // Its fax is the current entry, shown in the preview with all its pages.
    EXPECT_EQ(draftBar->FaxList()->GetSelItem(), 0);
    ASSERT_NE(reopened->GetPreview(), nullptr);
    EXPECT_EQ(reopened->GetPreview()->m_nPageCount, 3);
    reopened->close();
    EXPECT_TRUE(boxes.empty());

    // Sent from the first window, the draft goes; the sent copy deciphers once.
    ASSERT_EQ(g_FaxNewFrames.size(), 1u);
    bar->OnSend();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    EXPECT_TRUE(Folder(21).empty());
    const std::vector<Record_s> sent = Folder(8);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Deciphered(sent[0].StorePath), pages);
    // The path comes from the copy read before sending, as the draft's row is gone by now.
    EXPECT_FALSE(QFile::exists(drafts[0].StorePath)) << "the draft's stored file went with it";
}

TEST_F(FaxNewBarSendTest, ResendForwardAndReplyAskBeforeClosing)
{
    CFaxNewFrame* frame = Open();
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("原件"));
    ASSERT_TRUE(frame->FaxNewBar()->OnSaveDraft());
    // Copied by value, since the vector it comes from ends with this line.
    const Record_s source = Folder(21).front();
    frame->close();
    // Three records stand for the three uses: the whole source for a resend, file and title alone
    // for a forward, and a new recipient and title with the same file for a reply.
    Record_s forward;
    forward.StorePath = source.StorePath;
    forward.Title = source.Title;
    Record_s reply;
    reply.TargetNum = QStringLiteral("66003");
    reply.StorePath = source.StorePath;
    reply.Title = QStringLiteral("回复:原件");
    for (const Record_s& rec : {source, forward, reply}) {
        CFaxNewFrame* opened = Open();
        // Loaded with false the record is a new fax and not the draft itself: the window counts as
        // unsaved from the start and does not edit the source draft.
        opened->LoadRecord(rec, false);
        EXPECT_FALSE(opened->FaxNewBar()->IsSaved());
        EXPECT_FALSE(opened->FaxNewBar()->IsEditingDraft());
        EXPECT_EQ(opened->FaxNewBar()->FaxList()->GetCount(), 1);
        // The record's fax is the current entry and is shown at once.
        EXPECT_EQ(opened->FaxNewBar()->FaxList()->GetSelItem(), 0);
        EXPECT_GT(opened->GetPreview()->m_nPageCount, 0);
        boxes.clear();
        // Answering no has to close the window without saving. The count after the loop shows
        // this: the source is still the single draft.
        answers = {IDNO};
        opened->close();
        EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("是否保存为草稿?")});
    }
    EXPECT_EQ(Folder(21).size(), 1u);
}

TEST_F(FaxNewBarSendTest, SaveAsWritesTheTypeChosenUnderItsExtension)
{
    // Without the page choice that may come first.
    GetPreferences()->m_nDeleteBeforeSave = 0;
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("另存"));
    ASSERT_TRUE(bar->IsCommandEnabled(CFaxNewBar::ID_SAVE_AS));
    // One run of the save dialog: the name typed, the type row picked, and the name and format
    // that must come out.
    struct Case {
        int filterRow;          // 0 TIF, 1 PDF, -1 every file
        const char* typed;
        const char* written;
        bool pdf;
    };
    // Under the every-file type the typed extension decides and keeps its case, as x.PDF shows.
    // Without an extension the chosen type adds its own, so p becomes p.pdf and t becomes t.tif,
    // and under the every-file type n falls back to n.tif.
    const Case cases[] = {{-1, "x.PDF", "x.PDF", true}, {-1, "y.pdf", "y.pdf", true}, {-1, "z.tif", "z.tif", false},
                          {1, "p", "p.pdf", true},      {0, "t", "t.tif", false},     {-1, "n", "n.tif", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Answers one dialog, so it is registered anew for each case and before the command runs.
        AnswerSaveDialog(dir.filePath(QString::fromLatin1(c.typed)), c.filterRow);
        ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_SAVE_AS));
        const QString target = dir.filePath(QString::fromLatin1(c.written));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Checks the content and not just the name. A TIFF in little-endian order starts with II*,
        // followed by a zero byte; the explicit length 4 keeps that byte, which a plain C string
        // would lose.
        EXPECT_EQ(file.read(4), c.pdf ? QByteArray("%PDF") : QByteArray("II*\0", 4));
        if (c.pdf) {
            EXPECT_EQ(PdfPages(target), 3) << "every page of the fax";
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.tif")))) << "no TIFF under the PDF type";
    EXPECT_TRUE(Folder(21).empty()) << "Save As keeps no record";
    EXPECT_TRUE(PrivateTempTiffs().isEmpty()) << "the working copy went";
}

TEST_F(FaxNewBarSendTest, LoadedRecordJoinsTheOwnFlowOnceOnItsSide)
{
    struct Case {
        const char* what;
        bool ownLast;
        QString recordFlow;
        QString box;
    };
    const QString own = QStringLiteral("李四[88002]");
    const QString other = QStringLiteral("王五[66003]");
    // The first two cases join U3 with the own U2 on the side the configuration asks for, with
    // spaces around the arrow. Where the record's flow already holds U2 it is shown as stored,
    // without spaces, and U2 is not added again, even if it stands first while the configuration
    // says last.
    const Case cases[] = {
        {"own flow last", true, QStringLiteral("U3"), other + QLatin1Char(' ') + kArrow + QLatin1Char(' ') + own},
        {"own flow first", false, QStringLiteral("U3"), own + QLatin1Char(' ') + kArrow + QLatin1Char(' ') + other},
        {"already joined", true, QStringLiteral("U3") + kArrow + QStringLiteral("U2"), other + kArrow + own},
        {"already joined, own first", true, QStringLiteral("U2") + kArrow + QStringLiteral("U3"), own + kArrow + other},
        {"no flow of the record", true, QString(), own},
    };
    SetMe(QStringLiteral("U2"), QString(), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both windows of this pass open after this line, so both read the new order.
        SetGlobal(false, c.ownLast);
        Record_s rec;
        // A draft is saved first so that the record loaded below points to a real stored file. Its
        // flow is then replaced in the copy in memory, not in the database.
        Compose(Open(), QStringLiteral("88001;"), QStringLiteral("s"));
        ASSERT_TRUE(g_FaxNewFrames.back()->FaxNewBar()->OnSaveDraft());
        rec = Folder(21).back();
        rec.CheckExp = c.recordFlow;
        CFaxNewFrame* frame = Open();
        frame->LoadRecord(rec, true);
        EXPECT_EQ(frame->FaxNewBar()->ControlText(CFaxNewBar::IDC_AUDITEXP), c.box);
        // Two windows are open, so there is a reply for each in case it asks about saving.
        answers = {IDNO, IDNO};
        CloseFaxNewFrames();
        ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    }
}

TEST_F(FaxNewBarSendTest, DefaultCopiesStandInTheBoxOnlyWithHideCC)
{
    // The default copies are stored as bare numbers separated by a bar; DefaultCC returns them as
    // names with numbers, in the same order.
    SetMe(QString(), QString(), QStringLiteral("88002|66003"));
    const QString both = QStringLiteral("李四[88002];王五[66003];");
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        SetGlobal(hide, true);
        CFaxNewFrame* frame = Open();
        CFaxNewBar* bar = frame->FaxNewBar();
        EXPECT_EQ(bar->DefaultCC(), (QStringList{QStringLiteral("李四[88002]"), QStringLiteral("王五[66003]")}));
        EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_CC), hide ? both : QString());
        // One deleted and the box left: it comes back at the end (with HideCC only).
        Type(bar, CFaxNewBar::IDC_CC, QStringLiteral("王五[66003];"));
        // Called directly because setting the text moves no focus. With HideCC the missing default
        // is added behind what is left: 王五 alone becomes 王五, then 李四.
        bar->OnCCKillFocus();
        EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_CC),
                  hide ? QStringLiteral("王五[66003];李四[88002];") : QStringLiteral("王五[66003];"));
        // A draft whose CC holds A without the default D opens with A then D (HideCC set).
        Record_s rec;
        rec.CCNum = QStringLiteral("66001");
        rec.StorePath = QString();
        Compose(frame, QStringLiteral("88001;"), QStringLiteral("s"));
        ASSERT_TRUE(bar->OnSaveDraft());
        rec = Folder(21).back();
        // 66001 matches no local user and stays a bare number. 66003 is a default already present,
        // so it is not doubled; just 88002 is missing, and with HideCC it is put at the end.
        rec.CCNum = QStringLiteral("66001|66003");
        CFaxNewFrame* opened = Open();
        opened->LoadRecord(rec, true);
        EXPECT_EQ(opened->FaxNewBar()->ControlText(CFaxNewBar::IDC_CC),
                  hide ? QStringLiteral("66001;王五[66003];李四[88002];") : QStringLiteral("66001;王五[66003];"));
        answers = {IDNO, IDNO};
        CloseFaxNewFrames();
        ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
        // Clears the drafts so that the next pass, with the other setting, finds just its own.
        for (const Record_s& draft : Folder(21))
            CDBFaxRec::DelFaxRec(draft.RecID);
    }
}

TEST_F(FaxNewBarSendTest, MissingStoredFileGivesAnEmptyWindow)
{
    Record_s rec;
    rec.TargetNum = QStringLiteral("66003");
    rec.Title = QStringLiteral("丢失");
    // The path is set but no file is there, and then none of the record's fields is taken over. A
    // draft with an empty path is another matter: it reopens with its fields.
    rec.StorePath = dir.filePath(QStringLiteral("gone.tif"));
    CFaxNewFrame* frame = Open();
    frame->LoadRecord(rec, true);
    CFaxNewBar* bar = frame->FaxNewBar();
    EXPECT_EQ(bar->FaxList()->GetCount(), 0);
    EXPECT_TRUE(bar->ControlText(CFaxNewBar::IDC_RECIPIENTS).isEmpty());
    EXPECT_TRUE(bar->ControlText(CFaxNewBar::IDC_SUBJECT).isEmpty());
    EXPECT_FALSE(bar->IsEditingDraft());
}

TEST_F(FaxNewBarSendTest, ApprovalBuilderResultJoinsTheOwnFlow)
{
    SetMe(QStringLiteral("U2"), QString(), QString());
    CDBUser::DelLocalUser(3);
    AddUser(3, "王五", "66003", "");
    UserInfo_s approver;
    ASSERT_TRUE(CDBUser::GetLocalUser(3, approver));
    approver.Permission = QStringLiteral("13");
    // AddUser sets no permission, so user 3 is read back, given one and stored again.
    ASSERT_TRUE(CDBUser::ModiLocalUser(approver));
    SetGlobal(false, true);
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    EXPECT_TRUE(DialogBuilder::Item(bar, CFaxNewBar::ID_AUDIT_FLOW)->isEnabled());
    // The children of the dialog are named by control id: 1031 is the expression box and 1 the OK
    // button. The builder returns just the chosen approver, and the window then adds the own flow
    // U2 behind it, since SetGlobal put own flows last.
    OnNextModal<CDlgSelCheckor>([](CDlgSelCheckor* dialog) {
        SaveScreen(dialog, QStringLiteral("CDlgSelCheckor-pane"));
        dialog->findChild<CEditEx*>(QStringLiteral("1031"))->setText(QStringLiteral("王五[66003]"));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_AUDIT_FLOW));
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_AUDITEXP),
              QStringLiteral("王五[66003] ") + kArrow + QStringLiteral(" 李四[88002]"));
    // Cancel changes nothing.
    OnNextModal<CDlgSelCheckor>([](CDlgSelCheckor* dialog) { dialog->reject(); });
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_AUDIT_FLOW));
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_AUDITEXP),
              QStringLiteral("王五[66003] ") + kArrow + QStringLiteral(" 李四[88002]"));
}

TEST_F(FaxNewBarSendTest, PickersTakeTheAddressBooksChoiceAndKeepTheDefaultCopies)
{
    SetMe(QString(), QString(), QStringLiteral("88002"));
    SetGlobal(true, true);
    std::vector<int> targets;
    bool confirm = true;
    // Stands in for the address book. It refers to locals of this test, so it has to be reset at
    // the end, or a later call would reach dead variables. A false return means cancelled.
    GetContactsServices().pickRecipients = [&](int target, QString& recipients, QString& cc) {
        targets.push_back(target);
        EXPECT_EQ(cc, QStringLiteral("李四[88002];")) << "the texts go in as they stand";
        if (!confirm)
            return false;
        recipients = QStringLiteral("王五[66003];");
        cc = QStringLiteral("甲[66001];");
        return true;
    };
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    for (int nID : {CFaxNewBar::ID_PICK_RECIPIENTS, CFaxNewBar::ID_PICK_CC})
        EXPECT_TRUE(DialogBuilder::Item(bar, nID)->isEnabled()) << nID;
    confirm = false;
    // A cancelled pick still counts as a handled command, so OnCommand returns true.
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_PICK_RECIPIENTS));
    EXPECT_TRUE(bar->ControlText(CFaxNewBar::IDC_RECIPIENTS).isEmpty()) << "cancelled: nothing changes";
    confirm = true;
    static_cast<QPushButton*>(DialogBuilder::Item(bar, CFaxNewBar::ID_PICK_CC))->click();
    // The target tells the address book which box was asked for: 0 for the recipients, 1 for the
    // copies.
    EXPECT_EQ(targets, (std::vector<int>{0, 1}));
    // The pick was started from the copies button, yet both texts come back from it and both boxes
    // are filled.
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_RECIPIENTS), QStringLiteral("王五[66003];"));
    // The choice replaced the default copy, so the window adds it again at the end: 甲[66001];
    // becomes 甲[66001];李四[88002];.
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_CC), QStringLiteral("甲[66001];李四[88002];"));
    GetContactsServices().pickRecipients = nullptr;
}

TEST_F(FaxNewBarSendTest, RecordCountsThePagesOfTheFileSentWhetherShownOrNot)
{
    // Two faxes of two pages merged, the preview never asked: four pages are queued.
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    // Adds the files to the list directly and not by the message Compose uses, so the preview
    // plays no part.
    for (QString fax : {Fax(QStringLiteral("a.tif"), 2, 1), Fax(QStringLiteral("b.tif"), 2, 3)})
        bar->FaxList()->AddItem(fax);
    bar->OnMerge();
    // With the preview emptied the page count can come just from the merged file: two and two
    // pages make the four expected below.
    frame->PreviewFrame()->CloseFax();
    Type(bar, CFaxNewBar::IDC_RECIPIENTS, QStringLiteral("88001;"));
    Type(bar, CFaxNewBar::IDC_SUBJECT, QStringLiteral("四页"));
    ASSERT_TRUE(bar->OnSaveDraft());
    EXPECT_EQ(Folder(21).front().PageNum, 4) << "the draft counts the file's pages too";
    bar->OnSend();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    ASSERT_EQ(Folder(8).size(), 1u);
    EXPECT_EQ(Folder(8).front().PageNum, 4);

    // A three-page fax no longer shown, with no page left of the allowance: refused with 1903.
    FaxPageCfg_s cfg;
    cfg.UserID = kUserId;
    cfg.TotalPage = 10;
    cfg.SentPage = 10;
    // Removes a row that may exist for this user, so that adding one succeeds.
    CDBFaxPageCfg::DelFaxPageCfg(kUserId);
    ASSERT_TRUE(CDBFaxPageCfg::AddFaxPageCfg(cfg));
    frame = Open();
    bar = frame->FaxNewBar();
    QString three = Fax(QStringLiteral("three.tif"), 3, 1);
    Send(frame, WM_FAXNEW_ADDFILE, WParam(&three));
    Type(bar, CFaxNewBar::IDC_RECIPIENTS, QStringLiteral("88001;"));
    Type(bar, CFaxNewBar::IDC_SUBJECT, QStringLiteral("三页"));
    frame->PreviewFrame()->CloseFax();
    // This makes the refusal below telling: counting by the preview would give 0 pages, which fits
    // an allowance of 0. Only the file's three pages go over it.
    EXPECT_EQ(frame->GetPreview()->m_nPageCount, 0);
    boxes.clear();
    EXPECT_FALSE(bar->ValidateSend());
    // The message names what is left: 10 in total less 10 sent is 0.
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("您共计只可以发送 0 页传真。")});
    // Now 10 less 7 leaves 3, exactly the size of the fax, so the limit itself is still allowed.
    cfg.SentPage = 7;
    ASSERT_TRUE(CDBFaxPageCfg::ModiFaxPageCfg(cfg));
    EXPECT_TRUE(bar->ValidateSend()) << "three pages of three left";
}

TEST_F(FaxNewBarSendTest, ChannelSentIsTheChannelShown)
{
    // The combo lists the channels in the order they are added here: card 7 with channel 3 at
    // index 0, card 2 with channel 1 at index 1.
    for (const auto& [card, number] : {std::pair{"7", 3}, std::pair{"2", 1}}) {
        ChannelConfig_s channel;
        channel.CardID = QString::fromLatin1(card);
        channel.Channel = number;
        channel.TelNum = QStringLiteral("8801");
        channel.Type = QStringLiteral("01");
        ASSERT_TRUE(CDBChannelCfg::AddChCfg(channel));
    }
    // Choosing a channel needs PERM_SETSENDCH, which the list from SetUp does not name by that
    // constant.
    CServer::Permission.ParsePerm(QStringLiteral("1|2|3|8|9|11|27|%1").arg(int(PERM_SETSENDCH)));
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    QComboBox* combo = frame->m_pChannelCombo;
    ASSERT_EQ(combo->currentIndex(), 0);
    // Ticks the box without touching the combo. No index change is signalled, so the window has to
    // take the entry already shown.
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CHECK_CHANNEL));
    EXPECT_EQ(bar->GetCardID(), QStringLiteral("7")) << "the channel the combo shows, untouched";
    EXPECT_EQ(bar->GetSendChannel(), 3);
    combo->setCurrentIndex(1);
    EXPECT_EQ(bar->GetCardID(), QStringLiteral("2"));
    EXPECT_EQ(bar->GetSendChannel(), 1);
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("通道"));
    bar->OnSend();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    ASSERT_EQ(Folder(8).size(), 1u);
    EXPECT_EQ(Folder(8).front().SendCh, 1);
    EXPECT_EQ(Folder(8).front().CardID, QStringLiteral("2"));
}

TEST_F(FaxNewBarSendTest, ReopenedDraftKeepsItsFlowsThroughTheBuilders)
{
    SetMe(QStringLiteral("U2"), QString(), QString());
    SetGlobal(false, true);
    struct Case {
        const char* what;
        QString recordFlow;
        QString builderGets;   // the chosen part the builder starts from
        QString box;           // the box after the builder's OK without change
    };
    const QString own = QStringLiteral("李四[88002]");
    const QString other = QStringLiteral("王五[66003]");
    // With U2 as own flow the builder must get just the chosen part: nothing for U2 alone,
    // 王五[66003] for U3→U2. After OK the window joins the own step again, with spaces around the
    // arrow.
    const Case cases[] = {
        {"the own flow alone", QStringLiteral("U2"), QString(), own},
        {"a chosen approver before the own one", QStringLiteral("U3") + kArrow + QStringLiteral("U2"), other,
         other + QLatin1Char(' ') + kArrow + QLatin1Char(' ') + own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compose(Open(), QStringLiteral("88001;"), QStringLiteral("s"));
        ASSERT_TRUE(g_FaxNewFrames.back()->FaxNewBar()->OnSaveDraft());
        Record_s rec = Folder(21).back();
        rec.CheckExp = c.recordFlow;
        CFaxNewFrame* frame = Open();
        frame->LoadRecord(rec, true);
        CFaxNewBar* bar = frame->FaxNewBar();
        QString given;
        // Reads what the builder was given before pressing OK. The capture by reference holds
        // because the dialog runs inside the OnCommand call below.
        OnNextModal<CDlgSelCheckor>([&given](CDlgSelCheckor* dialog) {
            given = dialog->m_strExpression;
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_AUDIT_FLOW));
        EXPECT_EQ(given, c.builderGets);
        EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_AUDITEXP), c.box);
        Record_s draft;
        // Builds a record of type 3, a draft, without saving it. The shown names have to turn back
        // into ids and the spaces have to go, so the result equals the stored U3→U2.
        ASSERT_TRUE(bar->BuildRecord(3, draft, QString(), false));
        EXPECT_EQ(draft.CheckExp, c.recordFlow) << "the flow stays as it was";
        answers = {IDNO, IDNO};
        CloseFaxNewFrames();
        ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    }
}

TEST_F(FaxNewBarSendTest, DraftWithoutAFileReopensWithItsFieldsAsTheSameDraft)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    // Just the fields are filled and no fax is added, so the draft is stored with an empty path.
    Type(bar, CFaxNewBar::IDC_RECIPIENTS, QStringLiteral("王五[66003];"));
    Type(bar, CFaxNewBar::IDC_SUBJECT, QStringLiteral("无文件"));
    ASSERT_TRUE(bar->OnSaveDraft());
    // The window has just been saved, so it closes without a question and no reply is prepared.
    frame->close();
    ASSERT_EQ(Folder(21).size(), 1u);
    const Record_s draft = Folder(21).front();
    EXPECT_TRUE(draft.StorePath.isEmpty());

    frame = Open();
    frame->LoadRecord(draft, true);
    bar = frame->FaxNewBar();
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_RECIPIENTS), QStringLiteral("王五[66003];"));
    EXPECT_EQ(bar->ControlText(CFaxNewBar::IDC_SUBJECT), QStringLiteral("无文件"));
    EXPECT_TRUE(bar->IsEditingDraft());
    EXPECT_TRUE(bar->IsSaved());
    EXPECT_EQ(bar->FaxList()->GetCount(), 0);
    Type(bar, CFaxNewBar::IDC_SUBJECT, QStringLiteral("无文件二"));
    // The reopened window has to keep the id of the draft it was loaded from. Otherwise this save
    // would add a second record and the count below would be 2.
    ASSERT_TRUE(bar->OnSaveDraft());
    ASSERT_EQ(Folder(21).size(), 1u) << "the same draft, saved again";
    EXPECT_EQ(Folder(21).front().Title, QStringLiteral("无文件二"));
}

TEST_F(FaxNewBarSendTest, SaveAsThatCannotWriteSaysSo)
{
    GetPreferences()->m_nDeleteBeforeSave = 0;
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("另存"));
    // A name under a file, not a folder: nothing can be written there.
    const QString blocker = Fax(QStringLiteral("blocker"), 1, 1);
    // The path treats a regular file as a folder, so the write fails whatever rights the user has.
    AnswerSaveDialog(blocker + QStringLiteral("/out.tif"));
    boxes.clear();
    // OnCommand reports that the command was handled, not that the file was written, so it returns
    // true here too.
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_SAVE_AS));
    // The message names the system's reason on a line of its own.
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().startsWith(LoadUiString(40322) + QStringLiteral("\n"))) << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains(QStringLiteral("原因：不是文件夹"))) << texts.front().toStdString();
    EXPECT_TRUE(PrivateTempTiffs().isEmpty()) << "the working copy went";
}

TEST_F(FaxNewBarSendTest, PaneButtonsFollowTheRibbonWhenTheContactsCannotBeRead)
{
    GetContactsServices().pickRecipients = [](int, QString&, QString&) { return false; };
    // Dropped before the window opens, so that its set-up already meets a database without
    // contacts.
    ASSERT_TRUE(CClientDBManager::Execute("DROP TABLE TCContact;"));
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    // Brings the ribbon's state up to date, which the check of the send button below relies on.
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->RibbonBar()->FindByID(CFaxNewBar::ID_SEND)->isEnabled());
    for (int nID : {CFaxNewBar::ID_SEND, CFaxNewBar::ID_AUDIT_FLOW, CFaxNewBar::ID_BADGE_FLOW,
                    CFaxNewBar::ID_PICK_RECIPIENTS, CFaxNewBar::ID_PICK_CC})
        EXPECT_EQ(DialogBuilder::Item(bar, nID)->isEnabled(), bar->IsCommandEnabled(nID)) << nID;
    // The loop above would also pass if a button and its command were both disabled, so the send
    // button is checked on its own.
    EXPECT_TRUE(DialogBuilder::Item(bar, CFaxNewBar::ID_SEND)->isEnabled());
    GetContactsServices().pickRecipients = nullptr;
}

} // namespace

TEST_F(FaxNewBarSendTest, AReopenedRecordKeepsItsScheduleOnlyAsADraft)
{
    CFaxNewFrame* frame = Open();
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("定时"));
    ASSERT_TRUE(frame->FaxNewBar()->OnSaveDraft());
    Record_s scheduled = Folder(21).front();
    frame->close();
    // Changes the copy in memory alone; the stored draft has no schedule. The date lies far ahead,
    // so the plan is not in the past when the test runs.
    scheduled.SendOnTime = true;
    scheduled.SendTime = QStringLiteral("2099-01-02 03:04:05");
    // The draft goes on as it was planned; a fax sent again goes at once unless the user plans it.
    for (const bool asDraft : {true, false}) {
        CFaxNewFrame* opened = Open();
        opened->LoadRecord(scheduled, asDraft);
        // Carries the window's state over to the ribbon, where the check box is compared after the
        // command state.
        opened->UpdateCommandUI();
        EXPECT_EQ(opened->FaxNewBar()->IsCommandChecked(CFaxNewBar::ID_CHECK_SENDTIME), asDraft) << asDraft;
        EXPECT_EQ(qobject_cast<QCheckBox*>(opened->RibbonBar()->FindByID(CFaxNewBar::ID_CHECK_SENDTIME))->isChecked(),
                  asDraft)
            << asDraft;
        answers = {IDNO};
        opened->close();
        ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    }
}

// A draft reopened shows and keeps its schedule, its approval time and its channel, twice over; a
// channel with '-' in its card id stays that channel. Once the user may no longer choose a
// channel, the saved one is not applied.
TEST_F(FaxNewBarSendTest, AReopenedDraftShowsItsScheduleAndChannelAndKeepsThem)
{
    SetMe(QStringLiteral("U2"), QString(), QString());
    // Both channels have the number 3, so just the card id tells them apart. The combo text starts
    // with DB-1:3-, and cutting it at the first dash would leave DB instead of DB-1.
    for (const auto& [card, number] : {std::pair{"7", 3}, std::pair{"DB-1", 3}}) {
        ChannelConfig_s channel;
        channel.CardID = QString::fromLatin1(card);
        channel.Channel = number;
        channel.TelNum = QStringLiteral("8801");
        channel.Type = QStringLiteral("01");
        ASSERT_TRUE(CDBChannelCfg::AddChCfg(channel));
    }
    const QString withChannel = QStringLiteral("1|2|3|8|9|11|27|%1").arg(int(PERM_SETSENDCH));
    CServer::Permission.ParsePerm(withChannel);
    const QDateTime planned(QDate(2026, 12, 16), QTime(9, 30, 0));
    const QDateTime approveBy(QDate(2026, 12, 16), QTime(8, 0, 0));
    // The cast is not checked, so nID must name one of the ribbon's date and time controls.
    const auto picker = [](CFaxNewFrame* frame, int nID) -> CLocalDateTimeCtrl& {
        return static_cast<CMFCRibbonDateTimeCtrl*>(frame->RibbonBar()->FindByID(nID))->Picker();
    };
    const auto ticked = [](CFaxNewFrame* frame, int nID) {
        return qobject_cast<QCheckBox*>(frame->RibbonBar()->FindByID(nID))->isChecked();
    };
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("定时通道"));
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CHECK_SENDTIME));
    picker(frame, CFaxNewBar::ID_SENDTIME).setDateTime(planned);
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CHECK_AUDITTIME));
    picker(frame, CFaxNewBar::ID_AUDITTIME).setDateTime(approveBy);
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CHECK_CHANNEL));
    // Picks the second entry, DB-1, so a window that falls back to the first one is noticed.
    frame->m_pChannelCombo->setCurrentIndex(1);
    ASSERT_TRUE(bar->OnSaveDraft());
    frame->close();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));

    // Reopened and saved twice, the draft shows and keeps what was saved.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Folder(21).size(), 1u);
        const Record_s draft = Folder(21).front();
        EXPECT_EQ(draft.SendTime, QStringLiteral("2026-12-16 09:30:00"));
        EXPECT_EQ(draft.CheckTime, QStringLiteral("2026-12-16 08:00:00"));
        // Setting an approval time clears this flag; a fax sent without one has it set.
        EXPECT_FALSE(draft.AuditAlwaysEnable);
        EXPECT_EQ(draft.CardID, QStringLiteral("DB-1"));
        EXPECT_EQ(draft.SendCh, 3);
        frame = Open();
        frame->LoadRecord(draft, true);
        frame->UpdateCommandUI();
        bar = frame->FaxNewBar();
        // The picker writes the date with colons and the record with dashes. Both stand for the
        // same time.
        EXPECT_EQ(picker(frame, CFaxNewBar::ID_SENDTIME).text(), QStringLiteral("2026:12:16 09:30:00"));
        EXPECT_EQ(picker(frame, CFaxNewBar::ID_AUDITTIME).text(), QStringLiteral("2026:12:16 08:00:00"));
        EXPECT_TRUE(ticked(frame, CFaxNewBar::ID_CHECK_SENDTIME));
        EXPECT_TRUE(ticked(frame, CFaxNewBar::ID_CHECK_AUDITTIME));
        EXPECT_TRUE(frame->RibbonBar()->FindByID(CFaxNewBar::ID_AUDITTIME)->isEnabled());
        EXPECT_TRUE(ticked(frame, CFaxNewBar::ID_CHECK_CHANNEL));
        EXPECT_EQ(frame->m_pChannelCombo->currentIndex(), 1);
        EXPECT_TRUE(frame->m_pChannelCombo->currentText().startsWith(QStringLiteral("DB-1:3-")))
            << frame->m_pChannelCombo->currentText().toStdString();
        EXPECT_TRUE(SaveScreen(frame, QStringLiteral("CFaxNewFrame-reopened-draft")));
        ASSERT_TRUE(bar->OnSaveDraft());
        frame->close();
        ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    }
    EXPECT_EQ(Folder(21).front().SendTime, QStringLiteral("2026-12-16 09:30:00"));
    EXPECT_EQ(Folder(21).front().SendCh, 3);

    // The channel permission withdrawn: the box is neither ticked nor stuck, and the fax goes on
    // any channel.
    CServer::Permission.ParsePerm(QStringLiteral("1|2|3|8|9|11|27"));
    frame = Open();
    frame->LoadRecord(Folder(21).front(), true);
    frame->UpdateCommandUI();
    bar = frame->FaxNewBar();
    EXPECT_FALSE(ticked(frame, CFaxNewBar::ID_CHECK_CHANNEL));
    EXPECT_FALSE(bar->IsCommandChecked(CFaxNewBar::ID_CHECK_CHANNEL));
    EXPECT_FALSE(frame->m_pChannelCombo->isEnabled());
    Record_s rebuilt;
    // Built as type 1, a fax to send. The saved channel has to give way to -1 and an empty card
    // id, while the send time stays.
    ASSERT_TRUE(bar->BuildRecord(1, rebuilt, QString(), false));
    EXPECT_EQ(rebuilt.SendCh, -1);
    EXPECT_TRUE(rebuilt.CardID.isEmpty());
    EXPECT_EQ(rebuilt.SendTime, QStringLiteral("2026-12-16 09:30:00")) << "the rest stays as saved";
}

// A draft an open window edits is not opened a second time (a double click in the fax list):
// that window comes up. A fax made from the draft (resend) opens a window of its own.
TEST_F(FaxNewBarSendTest, ADraftOpenedAgainRaisesTheWindowThatEditsIt)
{
    CFaxNewFrame* frame = Open();
    Compose(frame, QStringLiteral("88001;"), QStringLiteral("草稿"));
    ASSERT_TRUE(frame->FaxNewBar()->OnSaveDraft());
    ASSERT_EQ(Folder(21).size(), 1u);
    const Record_s draft = Folder(21).front();

    // The window that saved the draft edits it; so does a window the draft was opened in.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        OpenFaxNewFrame(draft, false);
        ASSERT_EQ(g_FaxNewFrames.size(), 2u) << "a fax made from the draft has a window of its own";
        CFaxNewFrame* resent = g_FaxNewFrames.back();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(resent));
        // The resent window is made active first. Otherwise frame might already be in front, and
        // its coming up would prove nothing.
        QApplication::setActiveWindow(resent);
        OpenFaxNewFrame(draft, true);
        EXPECT_EQ(g_FaxNewFrames.size(), 2u) << "no second window on the draft";
        EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == frame; })) << "its window comes up";
        // Replies for both windows, in case each of them asks: the resent fax was never saved.
        answers = {IDNO, IDNO};
        resent->close();
        frame->close();
        ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
        // No window edits the draft any more, so the same call now has to open one. It serves as
        // frame in the next pass, and the one from the last pass is still open when the test ends.
        OpenFaxNewFrame(draft, true);
        ASSERT_EQ(g_FaxNewFrames.size(), 1u);
        frame = g_FaxNewFrames.front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        EXPECT_TRUE(frame->FaxNewBar()->IsEditingDraft());
    }
}
