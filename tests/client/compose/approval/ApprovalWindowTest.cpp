// The approval window over a real user database and real stored faxes: the step rules on flows,
// what the window shows and offers, stamping, and Submit over loopback against the test fax
// server: the pre-check, its refusals, the commit that replaces the stored fax and files the
// record, and replies reaching the window that asked.
#include "CAuditListCtrl.h"
#include "CDBBadge.h"
#include "CDBContact.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CFaxExpBar.h"
#include "CFaxExpFrame.h"
#include "NotConnected.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CKeptWrites.h"
#include "CPreferences.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "FaxListFixture.h"
#include "FaxListWindows.h"
#include "FaxPages.h"
#include "FullDisk.h"
#include "Linkwork.h"
#include "PreviewDialogs.h"
#include "SaveScreen.h"
#include "SkinFonts.h"
#include "StoredCipher.h"
#include "SystemFolders.h"
#include "TestFaxMessages.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "UiString.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <functional>

namespace {

using namespace TestFaxMessages;
using Bytes = TestFaxServer::Bytes;

UserInfo_s User(int id, const QString& badges)
{
    UserInfo_s user;
    user.SUserID = id;
    user.BadgeList = badges;
    return user;
}

CFaxPreview::SealBadgeList Stamped(std::initializer_list<int> ids)
{
    CFaxPreview::SealBadgeList seals;
    for (int id : ids) {
        seals.push_back(std::make_unique<SealBadge_s>());
        seals.back()->BadgeID = id;
    }
    return seals;
}

class ApprovalWindowTest : public FaxListFixture {
protected:
    QTemporaryDir dir;
    WndHandle mainFrame = 0;
    std::unique_ptr<TestFaxServer> server;
    std::vector<uint8_t> replies;   // results the server answers 175 with, in order
    std::atomic<bool> closeWithTheAnswer{false};   // the server closes right after its next answer
    std::function<void()> onUserInfo;   // what the main window does with a 133
    std::function<void()> onCheckAnswer;   // what the main window does with a 175 before handing it on
    QString sealPicture;

    void SetUp() override
    {
        FaxListFixture::SetUp();
        DialogBuilder::SetTextSource(LoadUiString);
        // The language is chosen (and said so) once the settings are read.
        GetPreferences();
        boxes.clear();
        // The approver works online: offline a Submit would offer the log-on instead.
        CServer::SetLogMode(LOGIN_ONLINE);
        UserInfo_s me;
        me.SUserID = 7;
        me.LoginID = QStringLiteral("approver");
        me.SUserName = QStringLiteral("Approver");
        me.BadgeList = QStringLiteral("3|5");
        CServer::SetUserInfo(me, true);
        AddUser(7, QStringLiteral("Approver"), QStringLiteral("5566"));
        AddUser(8, QStringLiteral("Manager"), QStringLiteral("7788"));
        for (int id : {3, 4, 5}) {
            BadgeList_s seal;
            seal.BadgeID = id;
            seal.BadgeName = QStringLiteral("seal%1").arg(id);
            seal.Path = seal.BadgeName + QStringLiteral(".ksb");
            ASSERT_TRUE(CDBBadge::AddBadge(seal));
        }
        // The seal as the chooser hands it over: a date seal whose picture is a black square.
        sealPicture = QDir(GetPrivateTempDir()).filePath(QStringLiteral("dateseal.png"));
        QImage picture(60, 60, QImage::Format_RGB32);
        picture.fill(Qt::black);
        ASSERT_TRUE(picture.save(sealPicture, "PNG"));
        GetPreviewDialogs().chooseSeal = [this](QWidget*, const QStringList& ids, BadgeList_s& chosen) {
            offered = ids;
            chosen.BadgeID = 3;
            chosen.LocalValue = 1;
            chosen.LocalText1 = sealPicture;
            return true;
        };
    }

    void TearDown() override
    {
        CServer::SetLogMode(LOGIN_OFFLINE);
        CloseFaxExpFrames();
        PumpUntil([] { return g_FaxExpFrames.empty(); });
        GetPreviewDialogs().chooseSeal = nullptr;
        GetFaxListWindows() = FaxListWindows();
        CServer::m_bAllowAutoConnect = true;
        if (server) {
            StopSendProc();
            CloseConnect();
            SetMainWnd(0);
            UnregisterMsgTarget(mainFrame);
            UnInitLinkwork();
            server.reset();
        }
        CServer::SetUserInfo(UserInfo_s(), true);
        FaxListFixture::TearDown();
    }

    QStringList offered;

    static void AddUser(int id, const QString& name, const QString& number)
    {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = name.toLower();
        user.SUserName = name;
        user.FaxTel = number;
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }

    // Two white fine pages, stored enciphered (or plain) under the user's log-on id.
    QString StoreFax(const QString& name, bool encipher = true)
    {
        std::vector<QImage> pages;
        for (int i = 0; i < 2; ++i) {
            QImage page(1728, 2200, QImage::Format_Mono);
            page.fill(0);
            pages.push_back(page);
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(FaxPages::WriteTiff(path, pages, {4, 204, 196}));
        if (encipher) {
            EXPECT_TRUE(EncryptFile(path, QStringLiteral("approver")));
        }
        return path;
    }

    Record_s Waiting(int faxId, const QString& storePath, int stepNum = -1)
    {
        Record_s rec;
        rec.FolderID = SystemFolder::PendingApproval;
        rec.FaxID = faxId;
        rec.Type = QStringLiteral("01");
        rec.Title = QStringLiteral("Contract");
        rec.SendNum = QStringLiteral("7788");
        rec.TargetNum = QStringLiteral("8001");
        rec.CheckExp = stepNum >= 0 ? QStringLiteral("U8\u2192U7") : QString();
        rec.StepNum = stepNum;
        rec.BadgeExp = QStringLiteral("U7B3&U8B4\u2192U7B5");
        rec.BadgeStepNum = 0;
        rec.StorePath = storePath;
        rec.PageNum = 2;
        EXPECT_GT(CDBFaxRec::AddFaxRec(rec), 0);
        return rec;
    }

    void Connect()
    {
        server = std::make_unique<TestFaxServer>();
        server->SetFrameHook([this](TestFaxServer& s, const TestFaxServer::Frame& frame) {
            // A log-on a connect sends again is accepted: what waits behind it goes then.
            if (frame.opcode == 129)
                s.SendFrame(130, Bytes{0, 0, 0, 0, 0});
            if (frame.opcode != 175 || replies.empty())
                return;
            s.SendFrame(175, Bytes{replies.front()});
            replies.erase(replies.begin());
            if (closeWithTheAnswer.exchange(false))
                s.CloseClient();
        });
        ASSERT_EQ(InitLinkwork(), 1);
        // As the main window hands them on.
        mainFrame = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam l) -> LResult {
            if (msg == WM_LW_AUDITERROR) {
                if (onCheckAnswer)
                    onCheckAnswer();
                ForwardAuditCheckReply(reinterpret_cast<const Packet*>(w), WndHandle(l));
            }
            else if (msg == WM_LW_USERINFOREPLY && onUserInfo)
                onUserInfo();
            return 0;
        });
        SetMainWnd(mainFrame);
        StartSendProc();
        CreateConnect(u"127.0.0.1", server->Port());
        ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
        ASSERT_TRUE(PumpUntil([this] { return server->IsClientConnected(); }));
    }

    // Stamps the chosen seal at the viewer's point.
    static void Stamp(CFaxExpFrame* frame, const QPoint& at)
    {
        ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SELECT_SEAL));
        ASSERT_TRUE(frame->GetPreview()->IsPlacing());
        QTest::mouseMove(frame->GetPreview()->viewport(), at);
        QTest::mouseClick(frame->GetPreview()->viewport(), Qt::LeftButton, {}, at);
    }

    // Stamps the user's other seal (5): the step's seal 3 is still missing, so the commit asks
    // whether to go on without it.
    void StampOtherSeal(CFaxExpFrame* frame, const QPoint& at)
    {
        GetPreviewDialogs().chooseSeal = [this](QWidget*, const QStringList&, BadgeList_s& chosen) {
            chosen.BadgeID = 5;
            chosen.LocalValue = 1;
            chosen.LocalText1 = sealPicture;
            return true;
        };
        Stamp(frame, at);
    }

    // A fax at the user's approval step (the second of U8 then U7), without a seal flow.
    Record_s AtApprovalStep(int faxId, const QString& storePath)
    {
        Record_s rec = Waiting(faxId, storePath, 1);
        rec.BadgeExp.clear();
        return rec;
    }

    static void Choose(CFaxExpBar* bar, unsigned int opinion, const QString& reason)
    {
        bar->OpinionCombo()->setCurrentIndex(bar->OpinionCombo()->findText(LoadUiString(opinion)));
        qobject_cast<QPlainTextEdit*>(DialogBuilder::Item(bar, CFaxExpBar::IDC_REASON))->setPlainText(reason);
    }

    size_t Count(uint8_t opcode) const
    {
        const std::vector<uint8_t> ops = server->Opcodes();
        return size_t(std::count(ops.begin(), ops.end(), opcode));
    }

    // The approval decision with no seal as it must travel: the twelve tags of the entry, then a
    // seal count of 0.
    static Bytes DecisionBody(uint32_t faxId, bool agree, uint32_t step, const std::string& remark)
    {
        Bytes body = TestTagRecord()
                         .Int(144, faxId)
                         .Int(145, 7)
                         .Int(146, 0)
                         .Int(147, agree ? 1 : 0)
                         .Text(148, "0")
                         .Text(149, "0")
                         .Text(150, "0")
                         .Text(151, "0.000000")
                         .Text(152, "0")
                         .Int(153, step)
                         .Text(154, remark)
                         .Text(155, "")
                         .Encode();
        body.push_back(0x00);
        body.push_back(0x00);
        return body;
    }

    // The opcodes the server read on one of its connections, in order.
    std::vector<uint8_t> OpcodesOn(int connection) const
    {
        std::vector<uint8_t> ops;
        for (const TestFaxServer::Frame& frame : server->Frames())
            if (frame.connection == connection)
                ops.push_back(frame.opcode);
        return ops;
    }

    Bytes BodyOf(uint8_t opcode) const
    {
        for (const TestFaxServer::Frame& frame : server->Frames())
            if (frame.opcode == opcode)
                return frame.body;
        return {};
    }
};

} // namespace

TEST(ApprovalStepRules, ApprovalStepsMatchTheWholeUserTermOfTheCurrentStepOnly)
{
    const UserInfo_s u12 = User(12, QString());
    struct Case {
        QString exp;
        int step;
        bool mine;
    } cases[] = {
        {QString(), 0, false},
        {QStringLiteral("U123&U12B3\u2192U12"), 0, false},
        {QStringLiteral("U123&U12B3\u2192U12"), 1, true},
        {QStringLiteral("U123&U12B3\u2192U12"), 2, false},
        {QStringLiteral("U12"), -1, false},
        {QStringLiteral("(U5| U12 )&U6"), 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFaxExpBar::IsMyAuditStep(c.exp, c.step, u12), c.mine) << c.exp.toStdString() << " " << c.step;
}

TEST(ApprovalStepRules, SealStepsAskForTheUsersOwnSealsAsWritten)
{
    const UserInfo_s u7 = User(7, QStringLiteral("3|5"));
    struct Case {
        QString exp;
        int step;
        QStringList ids;
    } cases[] = {
        {QStringLiteral("U7B3&U8B4\u2192U7B5"), 0, {QStringLiteral("3")}},
        {QStringLiteral("U7B3&U8B4\u2192U7B5"), 1, {QStringLiteral("5")}},
        {QStringLiteral("U7B3&U8B4\u2192U7B5"), 2, {}},
        // Another user's term naming one of this user's seal ids is not his step.
        {QStringLiteral("U8B3"), 0, {}},
        {QStringLiteral("(U7B5|U7B3)&U7B5&U7B9"), 0, {QStringLiteral("5"), QStringLiteral("3")}},
        {QStringLiteral("U7B03"), 0, {QStringLiteral("03")}},
        {QString(), 0, {}},
    };
    for (const Case& c : cases) {
        QStringList ids{QStringLiteral("stale")};
        CFaxExpBar::CollectStepBadgeIds(ids, c.exp, c.step, u7);
        EXPECT_EQ(ids, c.ids) << c.exp.toStdString() << " " << c.step;
        EXPECT_EQ(CFaxExpBar::IsMyBadgeStep(c.exp, c.step, u7), !c.ids.isEmpty()) << c.exp.toStdString();
    }

    // "03" is never found stamped (a stamp is written "3"); the same seal twice counts once.
    EXPECT_FALSE(CFaxExpBar::HasRequiredSeals({QStringLiteral("03")}, Stamped({3})));
    EXPECT_TRUE(CFaxExpBar::HasRequiredSeals({QStringLiteral("3")}, Stamped({3, 3})));
    EXPECT_FALSE(CFaxExpBar::HasRequiredSeals({QStringLiteral("3"), QStringLiteral("5")}, Stamped({3, 3})));
    EXPECT_TRUE(CFaxExpBar::HasRequiredSeals({}, Stamped({})));
    EXPECT_TRUE(CFaxExpBar::ContainsText({QStringLiteral("3")}, QStringLiteral("3")));
    EXPECT_FALSE(CFaxExpBar::ContainsText({QStringLiteral("3")}, QStringLiteral("03")));
}

TEST_F(ApprovalWindowTest, ASealStepOpensAskingTheUsersSealAndTheOpinionFollowsTheStamp)
{
    const Record_s rec = Waiting(901, StoreFax(QStringLiteral("seal.tif")));
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->windowTitle(), LoadUiString(1922));
    ASSERT_EQ(g_FaxExpFrames.size(), 1u);
    CFaxExpBar* bar = frame->FaxExpBar();
    EXPECT_FALSE(bar->m_bAuditStep);
    EXPECT_TRUE(bar->m_bBadgeStep);
    EXPECT_EQ(bar->m_arrBadgeIds, QStringList{QStringLiteral("3")});
    EXPECT_FALSE(bar->OpinionCombo()->isEnabled());
    EXPECT_EQ(bar->OpinionCombo()->count(), 2);
    EXPECT_EQ(bar->ValueText(1107), QStringLiteral("8001;"));
    EXPECT_EQ(bar->ValueText(1106), QStringLiteral("Manager[7788];"));
    EXPECT_EQ(bar->ValueText(1109), QStringLiteral("Contract"));
    EXPECT_EQ(frame->GetPreview()->m_nPageCount, 2);
    EXPECT_TRUE(bar->IsCommandEnabled(CFaxExpBar::ID_SUBMIT));
    frame->UpdateCommandUI();
    EXPECT_EQ(bar->OpinionCombo()->currentText(), LoadUiString(1915));

    Stamp(frame, QPoint(200, 150));
    EXPECT_EQ(offered, QStringList{QStringLiteral("3")});
    ASSERT_EQ(bar->m_arrSeals.size(), 1u);
    EXPECT_TRUE(bar->m_arrSeals[0]->DateBadge);
    frame->UpdateCommandUI();
    EXPECT_EQ(bar->OpinionCombo()->currentText(), LoadUiString(1914));
    SaveScreen(frame, QStringLiteral("CFaxExpFrame"));
    SaveScreen(bar, QStringLiteral("CFaxExpBar"));
    // Every ribbon command carries its own label and shows a drawn picture, not an empty place of
    // the strip.
    const std::pair<int, const char*> commands[] = {
        {CFaxExpBar::ID_SUBMIT, "提交"}, {CFaxExpBar::ID_SAVE_AS, "另存为"}, {CFaxExpBar::ID_PRINT, "打印"}};
    for (const auto& [nID, label] : commands) {
        auto* button = frame->findChild<QToolButton*>(QString::number(nID));
        ASSERT_NE(button, nullptr) << nID;
        EXPECT_EQ(button->text(), QString::fromUtf8(label)) << nID;
        const QImage picture = button->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                opaque += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(opaque, 100) << nID;
    }

    // A user who acts on neither step cannot submit; outside a seal step his own seals are offered.
    Record_s other = Waiting(902, rec.StorePath);
    other.BadgeExp = QStringLiteral("U8B4");
    CFaxExpFrame* second = OpenFaxExpFrame(other);
    EXPECT_FALSE(second->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT));
    EXPECT_EQ(second->FaxExpBar()->m_arrBadgeIds, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(g_FaxExpFrames.size(), 2u);
}

// Offline, Submit says so and offers the log-on; declined, nothing is asked of the server.
TEST_F(ApprovalWindowTest, SubmitOfflineOffersTheLogOnAndAsksNothing)
{
    const QString stored = StoreFax(QStringLiteral("offline.tif"));
    const Record_s rec = Waiting(904, stored);
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CServer::SetLogMode(LOGIN_OFFLINE);
    QStringList offers;
    SetLogOnOffer([&offers](QWidget*, const QString& text) { offers.append(text); });
    EXPECT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    SetLogOnOffer(nullptr);
    CServer::SetLogMode(LOGIN_ONLINE);
    EXPECT_EQ(offers, QStringList{LoadUiString(40628)});
    EXPECT_TRUE(boxes.empty());
    PumpFor(100);
    EXPECT_EQ(Count(175), 0u);
    EXPECT_TRUE(frame->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT));
}

TEST_F(ApprovalWindowTest, SubmitChecksWithTheServerAndTheCommitStoresSendsAndFilesTheFax)
{
    const QString stored = StoreFax(QStringLiteral("commit.tif"));
    const Record_s rec = Waiting(903, stored);
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Stamp(frame, QPoint(200, 150));

    replies = {0};
    QPointer<CFaxExpFrame> alive(frame);
    ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); })) << "the commit closes the window";
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> ops = server->Opcodes();
        return std::find(ops.begin(), ops.end(), 147) != ops.end();
    }));
    StepCheck check;
    ASSERT_TRUE(ReadStepCheck(BodyOf(175), check));
    EXPECT_EQ(check.faxId, 903u);
    EXPECT_EQ(check.step, "-1");
    EXPECT_EQ(check.sealStep, "0");
    // The date seal's picture goes up before the decision that needs it.
    const std::vector<uint8_t> ops = server->Opcodes();
    const auto picture = std::find(ops.begin(), ops.end(), 132);
    ASSERT_NE(picture, ops.end());
    EXPECT_LT(picture - ops.begin(), std::find(ops.begin(), ops.end(), 147) - ops.begin());
    EXPECT_EQ(std::find(ops.begin(), ops.end(), 146), ops.end()) << "no approval step, no approval decision";
    SealStep decision;
    ASSERT_TRUE(ReadSealStep(BodyOf(147), decision));
    ASSERT_EQ(decision.seals.size(), 1u);
    EXPECT_EQ(decision.seals[0].dateSeal, 1);
    EXPECT_EQ(decision.seals[0].placement.Find(146)->value, 3u);
    EXPECT_EQ(decision.seals[0].placement.Find(147)->value, 1u);
    EXPECT_TRUE(decision.missing.empty());

    // The stored fax is the stamped copy, enciphered: its first page carries the black seal.
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    ASSERT_TRUE(DecryptFileTo(stored, plain, QStringLiteral("approver")));
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(plain);
    ASSERT_EQ(pages.size(), 2u);
    int black = 0;
    for (int y = 0; y < pages[0].pixels.height(); ++y)
        for (int x = 0; x < pages[0].pixels.width(); ++x)
            black += qGray(pages[0].pixels.pixel(x, y)) < 128;
    EXPECT_GT(black, 1000);
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);
    EXPECT_EQ(filed.SubType & 2, 2);
}

TEST_F(ApprovalWindowTest, RefusalsAreSaidAndEachReplyReachesTheWindowThatAsked)
{
    const QString stored = StoreFax(QStringLiteral("refused.tif"));
    Connect();
    CFaxExpFrame* first = OpenFaxExpFrame(Waiting(904, stored, 1));
    CFaxExpFrame* second = OpenFaxExpFrame(Waiting(905, stored, 0));
    ASSERT_TRUE(first->FaxExpBar()->m_bAuditStep);

    // Both ask before any answer comes; the second asked first, so its step number (0) shows in
    // the first reply and the first window's (1) in the second.
    auto checks = [this] {
        const std::vector<uint8_t> ops = server->Opcodes();
        return size_t(std::count(ops.begin(), ops.end(), 175));
    };
    ASSERT_TRUE(second->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(first->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return checks() == 2; }));
    server->SendFrame(175, Bytes{12});
    server->SendFrame(175, Bytes{12});
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 2; }));
    replies = {11, 13};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(first->OnCommand(CFaxExpBar::ID_SUBMIT));
        const size_t shown = boxes.size();
        ASSERT_TRUE(PumpUntil([&] { return boxes.size() > shown; }));
    }
    EXPECT_EQ(boxes, (std::vector<QString>{QStringLiteral("签审流程[0]已经完成。"), QStringLiteral("签审流程[1]已经完成。"),
                                           LoadUiString(1919), QStringLiteral("签章流程[0]已经完成。")}));
    EXPECT_EQ(g_FaxExpFrames.size(), 2u) << "a refusal leaves the windows open";

    // A window that closes while waiting keeps its place: the reply to its question is dropped,
    // and the next reply goes to the window behind it.
    ASSERT_TRUE(second->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(first->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return checks() == 6; }));
    second->close();
    const size_t shown = boxes.size();
    server->SendFrame(175, Bytes{12});
    server->SendFrame(175, Bytes{13});
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() > shown; }));
    PumpFor(200);
    EXPECT_EQ(std::vector<QString>(boxes.begin() + long(shown), boxes.end()),
              std::vector<QString>{QStringLiteral("签章流程[0]已经完成。")});
}

TEST_F(ApprovalWindowTest, AnAnswerMeantForAWindowThatClosedIsDroppedAndCommitsNothingElsewhere)
{
    const QString storedA = StoreFax(QStringLiteral("a.tif"));
    const QString storedB = StoreFax(QStringLiteral("b.tif"));
    QFile fileB(storedB);
    ASSERT_TRUE(fileB.open(QIODevice::ReadOnly));
    const QByteArray bytesB = fileB.readAll();
    fileB.close();
    const Record_s first = AtApprovalStep(904, storedA);
    const Record_s second = AtApprovalStep(905, storedB);
    Connect();
    CFaxExpFrame* a = OpenFaxExpFrame(first);
    CFaxExpFrame* b = OpenFaxExpFrame(second);
    Choose(a->FaxExpBar(), 1914, QString());
    Choose(b->FaxExpBar(), 1914, QString());
    ASSERT_TRUE(a->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(b->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return Count(175) == 2; }));

    // A closes; the server answers A's question (yes) and then B's (already decided).
    QPointer<CFaxExpFrame> aliveB(b);
    a->close();
    server->SendFrame(175, Bytes{0});
    server->SendFrame(175, Bytes{11});
    EXPECT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    PumpFor(300);
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(1919)});
    ASSERT_FALSE(aliveB.isNull()) << "B took no yes that was not its own";
    EXPECT_FALSE(b->FaxExpBar()->IsChecking());
    EXPECT_EQ(Count(146), 0u);
    Record_s filed;
    for (const Record_s& rec : {first, second}) {
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
        EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval) << rec.FaxID;
    }
    ASSERT_TRUE(fileB.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileB.readAll(), bytesB);
}

// The question runs inside the handling of the server's answer, with automatic reconnection on as
// users run the client: the end of the connection is noticed while it is open, and a decision is
// filed only when it goes out on the connection the server's yes came by. The open question does
// not keep the client offline: a new connection is made meanwhile, and the decision answered on
// the old question still gets 40348.
TEST_F(ApprovalWindowTest, ADecisionWhoseConnectionEndedDuringTheSealQuestionIsNeitherFiledNorSent)
{
    const QString stored = StoreFax(QStringLiteral("question.tif"));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const Record_s rec = Waiting(913, stored);
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    StampOtherSeal(frame, QPoint(200, 150));
    ASSERT_EQ(frame->FaxExpBar()->m_arrSeals.size(), 1u);
    QPointer<CFaxExpFrame> alive(frame);

    // While the question is open the server closes the connection; the user says yes.
    struct Case {
        const char* name;
        bool reconnect;
        bool reconnected;   // the user answers once the client has connected again
    } cases[] = {
        {"reconnection on, the connection down", true, false},
        {"reconnection off", false, false},
        {"reconnection on, answered once connected again", true, true},
    };
    for (const Case& c : cases) {
        boxes.clear();
        MsgBox::setHandler([this, &c](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            boxes.push_back(text);
            if (text != LoadUiString(1917))
                return IDOK;
            CServer::m_bAllowAutoConnect = c.reconnect;
            const int accepts = server->AcceptCount();
            server->CloseClient();
            EXPECT_TRUE(PumpUntil([] { return IsConnected() == 0; })) << c.name;
            if (c.reconnected) {
                EXPECT_TRUE(PumpUntil([&] { return IsConnected() == 1 && server->AcceptCount() == accepts + 1; }, 6000))
                    << c.name << ": the open question kept the client offline";
            }
            return IDYES;
        });
        replies = {0};
        ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT)) << c.name;
        EXPECT_TRUE(PumpUntil([&] { return boxes.size() == 2; })) << c.name;
        PumpFor(200);
        EXPECT_EQ(boxes, (std::vector<QString>{LoadUiString(1917), LoadUiString(40348)})) << c.name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << c.name << ": the stored fax is as it was";
        file.close();
        Record_s filed;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
        EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval) << c.name;
        EXPECT_EQ(filed.SubType & 2, 0) << c.name;
        EXPECT_EQ(Count(147), 0u) << c.name;
        ASSERT_FALSE(alive.isNull()) << c.name << ": the window stays for another Submit";
        EXPECT_TRUE(frame->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT)) << c.name;
        CServer::m_bAllowAutoConnect = true;
        ASSERT_TRUE(PumpUntil([this] { return IsConnected() != 0 && server->IsClientConnected(); })) << c.name;
    }

    // Submitted again on the connection now up, the decision goes out once and the fax is filed.
    boxes.clear();
    MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        boxes.push_back(text);
        return text == LoadUiString(1917) ? IDYES : IDOK;
    });
    replies = {0};
    ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); }));
    ASSERT_TRUE(PumpUntil([&] { return Count(147) == 1; }));
    PumpFor(300);
    EXPECT_EQ(Count(147), 1u);
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(1917)});
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Disagreed) << "a seal missing counts as not agreed";
}

// With reconnection on, as users run the client, a decision is filed only once all of it was
// written on the connection the server's yes came by. When that connection ends first, the fax is
// neither filed nor stored, 40348 says so, nothing of the decision goes out on the next connection
// (whose first request is the log-on), and Submit works again and delivers the decision once.
TEST_F(ApprovalWindowTest, ADecisionNotWrittenOnTheConnectionOfItsCheckIsNeitherFiledNorSentLater)
{
    Connect();
    const struct Case {
        const char* name;
        bool closeWithTheAnswer;   // the server answers 0 and closes at once
        bool sendThreadHeld;       // the decision is still queued when the connection ends
    } cases[] = {
        {"the server answers yes and closes at once", true, false},
        {"the connection ends with the decision queued", false, true},
    };
    int faxId = 920;
    for (const Case& c : cases) {
        const QString stored = StoreFax(QStringLiteral("cut%1.tif").arg(faxId));
        const Record_s rec = AtApprovalStep(faxId++, stored);
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        CFaxExpFrame* frame = OpenFaxExpFrame(rec);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        Choose(frame->FaxExpBar(), 1914, QStringLiteral("fine"));
        QPointer<CFaxExpFrame> alive(frame);
        CServer::m_bLogin = true;   // so that each new connection logs on again
        const int connection = server->AcceptCount();
        boxes.clear();

        replies = {0};
        closeWithTheAnswer = c.closeWithTheAnswer;
        onCheckAnswer = [this, &c] {
            if (!c.sendThreadHeld)
                return;
            StopSendProc();
            server->CloseClient();
        };
        ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT)) << c.name;
        EXPECT_TRUE(PumpUntil([&] { return !boxes.empty(); })) << c.name;
        onCheckAnswer = nullptr;
        EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(40348)}) << c.name;
        StartSendProc();
        Record_s filed;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID)) << c.name;
        EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval) << c.name << ": not filed in 同意";
        EXPECT_EQ(filed.SubType & 2, 0) << c.name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << c.name << ": the stored fax is as it was";
        file.close();
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.tmp")}), QStringList()) << c.name;
        ASSERT_FALSE(alive.isNull()) << c.name << ": the window stays for another Submit";
        EXPECT_TRUE(frame->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT)) << c.name;

        // The next connection logs on first, and carries nothing of the decision.
        ASSERT_TRUE(PumpUntil([&] { return IsConnected() != 0 && !OpcodesOn(connection + 1).empty(); }, 10000))
            << c.name;
        PumpFor(300);
        EXPECT_EQ(OpcodesOn(connection + 1).front(), 129) << c.name << ": the log-on is read first";
        EXPECT_EQ(Count(146), 0u) << c.name << ": the server never read the decision";

        // Submitted again on the new connection, it goes out once and the fax is filed.
        boxes.clear();
        replies = {0};
        ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT)) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); })) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; })) << c.name;
        PumpFor(300);
        EXPECT_EQ(Count(146), 1u) << c.name;
        EXPECT_EQ(OpcodesOn(connection + 1).back(), 146) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID)) << c.name;
        EXPECT_EQ(filed.FolderID, SystemFolder::Agreed) << c.name;
        server->ClearReceived();
    }
    CServer::m_bLogin = false;
}

// The window is closed while its decision waits to go out: it hides at once, and once the decision
// was written the fax is still filed (the server has it) and the window freed.
TEST_F(ApprovalWindowTest, AWindowClosedWhileItsDecisionGoesOutIsFreedAfterAndTheFaxFiled)
{
    const Record_s rec = AtApprovalStep(930, StoreFax(QStringLiteral("leaving.tif")));
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Choose(frame->FaxExpBar(), 1915, QStringLiteral("no"));
    QPointer<CFaxExpFrame> alive(frame);
    bool hiddenWhileWaiting = false;
    onCheckAnswer = [&] {
        StopSendProc();
        QTimer::singleShot(100, frame, [&] {
            frame->close();
            hiddenWhileWaiting = !alive.isNull() && !frame->isVisible();
            QTimer::singleShot(100, [] { StartSendProc(); });
        });
    };
    replies = {0};
    ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); }));
    onCheckAnswer = nullptr;
    EXPECT_TRUE(hiddenWhileWaiting);
    ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; }));
    EXPECT_TRUE(boxes.empty());
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Disagreed);
}

// The window closed while its answer was on its way, and the answer comes before the window is
// deleted (in the same read as the message that closed it): nothing is decided.
TEST_F(ApprovalWindowTest, AnAnswerArrivingBetweenTheCloseAndTheDeletionOfItsWindowDecidesNothing)
{
    const QString stored = StoreFax(QStringLiteral("closing.tif"));
    const Record_s rec = AtApprovalStep(914, stored);
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Choose(frame->FaxExpBar(), 1914, QString());
    ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return Count(175) == 1; }));

    QPointer<CFaxExpFrame> alive(frame);
    bool closedBeforeTheAnswer = false;
    onUserInfo = [&] {
        frame->close();
        closedBeforeTheAnswer = !alive.isNull();
    };
    Bytes both = TestFaxServer::EncodeFrame(133, {1});
    const Bytes answer = TestFaxServer::EncodeFrame(175, {0});
    both.insert(both.end(), answer.begin(), answer.end());
    server->SendRaw(both);
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); }));
    PumpFor(300);
    EXPECT_TRUE(closedBeforeTheAnswer) << "the window was closed, not yet deleted, when the answer came";
    EXPECT_EQ(Count(146), 0u);
    EXPECT_TRUE(boxes.empty());
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval);
}

TEST_F(ApprovalWindowTest, ACommitThatCannotStoreSendsNothingAndAPlainStoredFileStaysWhole)
{
    QTemporaryDir gone;
    const QString stored = gone.filePath(QStringLiteral("gone.tif"));
    ASSERT_TRUE(QFile::copy(StoreFax(QStringLiteral("src.tif")), stored));
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(Waiting(906, stored));
    Stamp(frame, QPoint(200, 150));
    gone.remove();
    replies = {0};
    ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.back(), LoadUiString(40344));
    PumpFor(200);
    const std::vector<uint8_t> ops = server->Opcodes();
    EXPECT_EQ(std::find(ops.begin(), ops.end(), 147), ops.end());
    EXPECT_EQ(g_FaxExpFrames.size(), 1u);

    // A stored file that is no cipher text is shown, and stamped, as it is: the commit keeps it.
    const QString plainStored = StoreFax(QStringLiteral("plainstored.tif"), false);
    CFaxExpFrame* plain = OpenFaxExpFrame(Waiting(907, plainStored));
    Stamp(plain, QPoint(200, 150));
    replies = {0};
    ASSERT_TRUE(plain->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return g_FaxExpFrames.size() == 1u; }));
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(plainStored);
    EXPECT_EQ(pages.size(), 2u);
}

TEST_F(ApprovalWindowTest, ThePaneSplitsItsWidthInHalvesAndColoursItsFields)
{
    CFaxExpBar bar(nullptr);
    bar.InitPane();
    const QSize minimum = bar.minimumSize();
    EXPECT_EQ(minimum, CFaxExpBar(nullptr).size()) << "the pane never gets smaller than it was made";
    bar.show();
    bar.resize(1200, minimum.height());
    const int half = 600;
    auto item = [&](int id) { return DialogBuilder::Item(&bar, id); };
    for (int id : {1106, 1107, 1108, 1109, 1110, 1031, 1135}) {
        const QRect rc = item(id)->geometry();
        EXPECT_EQ(rc.right() + 1, half - FontScaledWidth(30, bar.font())) << id;
        EXPECT_EQ(rc.left(), DialogBuilder::MapDialogRect(bar.font(), QRect(100, 0, 1, 1)).left()) << id;
    }
    for (int id : {1164, 1165, 1203, 1166})
        EXPECT_EQ(item(id)->x(), half) << id;
    for (int id : {1133, 1134, 1096, 1095, 1097})
        EXPECT_EQ(item(id)->x(), half + FontScaledWidth(120, bar.font())) << id;
    // The history ends where the opinion does; it and its label stay where they were made.
    EXPECT_EQ(item(1251)->geometry().right(), item(1095)->geometry().right());
    EXPECT_EQ(item(1251)->x(), DialogBuilder::MapDialogRect(bar.font(), QRect(101, 0, 1, 1)).left());
    EXPECT_EQ(item(1252)->x(), DialogBuilder::MapDialogRect(bar.font(), QRect(43, 0, 1, 1)).left());

    // Labels, values, the opinion and the reason are light blue, the Submit button is not; the
    // user reaches the opinion and the reason with the Tab key.
    const QColor light(189, 219, 255);
    for (int id : {1031, 1095, 1096, 1099, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1133,
                   1134, 1135, 1164, 1165, 1166, 1203, 1252})
        EXPECT_EQ(item(id)->palette().color(QPalette::Base), light) << id;
    EXPECT_NE(item(1098)->palette().color(QPalette::Base), light);
    for (int id : {1095, 1096})
        EXPECT_TRUE(item(id)->focusPolicy() & Qt::TabFocus) << id;
}

TEST_F(ApprovalWindowTest, OneSubmitAtATimeAndTheDecisionCarriesTheOpinionChosen)
{
    const QString stored = StoreFax(QStringLiteral("decide.tif"));
    const Record_s rec = AtApprovalStep(908, stored);
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CFaxExpBar* bar = frame->FaxExpBar();
    ASSERT_TRUE(bar->m_bAuditStep);
    ASSERT_FALSE(bar->m_bBadgeStep);
    auto* submit = qobject_cast<QPushButton*>(DialogBuilder::Item(bar, CFaxExpBar::ID_SUBMIT));

    // No opinion: the server's yes asks for one, nothing is decided and Submit is there again.
    replies = {0};
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("请先选择同意或不同意。")});
    EXPECT_EQ(g_FaxExpFrames.size(), 1u);
    EXPECT_FALSE(bar->IsChecking());
    EXPECT_TRUE(submit->isEnabled());

    // Two clicks, by the pane's button and the ribbon, before the answer: one question, one
    // decision.
    Choose(bar, 1914, QStringLiteral("ok"));
    QPointer<CFaxExpFrame> alive(frame);
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_TRUE(bar->IsChecking());
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(frame->OnCommand(CFaxExpBar::ID_SUBMIT)) << "a second Submit while one waits does nothing";
    QTest::mouseClick(submit, Qt::LeftButton);
    frame->UpdateCommandUI();
    SaveScreen(frame, QStringLiteral("CFaxExpFrame-checking"));
    ASSERT_TRUE(PumpUntil([&] { return Count(175) >= 2; }));
    PumpFor(200);
    server->SendFrame(175, Bytes{0});
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); }));
    ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; }));
    PumpFor(300);
    EXPECT_EQ(Count(175), 2u);
    EXPECT_EQ(Count(146), 1u);
    EXPECT_EQ(BodyOf(146), DecisionBody(908, true, 1, "ok"));
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);

    // Disagreeing sends Agree 0 and files the fax as disagreed.
    const Record_s other = AtApprovalStep(909, StoreFax(QStringLiteral("refuse.tif")));
    CFaxExpFrame* second = OpenFaxExpFrame(other);
    Choose(second->FaxExpBar(), 1915, QStringLiteral("no"));
    server->ClearReceived();
    replies = {0};
    ASSERT_TRUE(second->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; }));
    EXPECT_EQ(BodyOf(146), DecisionBody(909, false, 1, "no"));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, other.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Disagreed);
}

TEST_F(ApprovalWindowTest, ACheckLostWithTheConnectionCommitsNothingAndTheNextAnswerReachesItsOwnWindow)
{
    const Record_s first = AtApprovalStep(904, StoreFax(QStringLiteral("a.tif")));
    const Record_s second = AtApprovalStep(905, StoreFax(QStringLiteral("b.tif")));
    Connect();
    CFaxExpFrame* a = OpenFaxExpFrame(first);
    CFaxExpFrame* b = OpenFaxExpFrame(second);
    Choose(a->FaxExpBar(), 1914, QString());
    Choose(b->FaxExpBar(), 1914, QString());

    // A asks; the server takes the question, but the connection drops before it answers.
    ASSERT_TRUE(a->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return Count(175) == 1; }));
    server->CloseClient();
    EXPECT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(40345)});
    EXPECT_FALSE(a->FaxExpBar()->IsChecking());
    EXPECT_TRUE(a->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT)) << "A may submit again";

    // The connection returns; B asks and the server says yes: B commits fax 905, A nothing.
    ASSERT_TRUE(PumpUntil([&] { return IsConnected() != 0 && server->AcceptCount() == 2; }, 5000));
    replies = {0};
    QPointer<CFaxExpFrame> aliveA(a), aliveB(b);
    ASSERT_TRUE(b->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return aliveB.isNull(); }));
    ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; }));
    PumpFor(300);
    EXPECT_FALSE(aliveA.isNull()) << "A's window waits for the user";
    EXPECT_EQ(Count(146), 1u);
    EXPECT_EQ(BodyOf(146), DecisionBody(905, true, 1, ""));
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, first.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, second.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);
    EXPECT_EQ(boxes.size(), 1u);
}

// The server restarts while A's seal question is open, with C's check asked on that connection
// and not yet answered. The client connects again during the question and B asks on the new
// connection, whose answer waits until A's question is closed and the old connection's last
// messages were handled. Then the old connection's end loses C's check only: C says so, and B
// gets its answer and commits.
TEST_F(ApprovalWindowTest, AConnectionThatEndedLosesOnlyTheChecksAskedOnIt)
{
    const Record_s recA = Waiting(931, StoreFax(QStringLiteral("a931.tif")));
    const Record_s recB = AtApprovalStep(932, StoreFax(QStringLiteral("b932.tif")));
    const Record_s recC = AtApprovalStep(933, StoreFax(QStringLiteral("c933.tif")));
    Connect();
    CFaxExpFrame* a = OpenFaxExpFrame(recA);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
    CFaxExpFrame* b = OpenFaxExpFrame(recB);
    CFaxExpFrame* c = OpenFaxExpFrame(recC);
    Choose(b->FaxExpBar(), 1914, QStringLiteral("fine"));
    Choose(c->FaxExpBar(), 1914, QString());
    // A's commit asks first.
    StampOtherSeal(a, QPoint(200, 150));
    QPointer<CFaxExpFrame> aliveA(a), aliveB(b), aliveC(c);
    const int first = server->AcceptCount();
    boxes.clear();
    MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        boxes.push_back(text);
        if (text != LoadUiString(1917))
            return IDOK;
        // C asks on the connection up; the server takes the question and does not answer it.
        EXPECT_TRUE(c->OnCommand(CFaxExpBar::ID_SUBMIT));
        EXPECT_TRUE(PumpUntil([&] { return Count(175) == 2; }));
        // The server restarts; the client is up again before the user answers.
        server->CloseClient();
        EXPECT_TRUE(PumpUntil([&] { return IsConnected() == 1 && server->AcceptCount() == first + 1; }, 6000));
        replies = {0};
        EXPECT_TRUE(b->OnCommand(CFaxExpBar::ID_SUBMIT));
        EXPECT_TRUE(PumpUntil([&] { return OpcodesOn(first + 1) == std::vector<uint8_t>{175}; }));
        PumpFor(100);
        EXPECT_TRUE(b->FaxExpBar()->IsChecking()) << "B's answer waits for A's question";
        return IDYES;
    });
    replies = {0};
    ASSERT_TRUE(a->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return aliveB.isNull(); })) << "B's answer reached B, which committed";
    ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; }));
    PumpFor(300);
    EXPECT_EQ(boxes, (std::vector<QString>{LoadUiString(1917), LoadUiString(40348), LoadUiString(40345)}))
        << "A's decision was not sent; C's check was lost; nothing said to B";
    EXPECT_EQ(OpcodesOn(first + 1), (std::vector<uint8_t>{175, 146}));
    EXPECT_EQ(BodyOf(146), DecisionBody(932, true, 1, "fine"));
    EXPECT_EQ(Count(147), 0u);
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, recB.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);
    for (const Record_s& rec : {recA, recC}) {
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
        EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval) << rec.FaxID;
    }
    ASSERT_FALSE(aliveA.isNull());
    ASSERT_FALSE(aliveC.isNull());
    EXPECT_FALSE(c->FaxExpBar()->IsChecking());
    EXPECT_TRUE(a->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT));
    EXPECT_TRUE(c->FaxExpBar()->IsCommandEnabled(CFaxExpBar::ID_SUBMIT));
}

// As above, but B's check is still queued, none of it written, when A's question closes and the
// old connection's end is told (the sender holds it, as behind an upload the server is slow to
// read): that end does not take B's question off the queue of the connection up, which asks it
// once the sender goes on, and B gets its answer.
TEST_F(ApprovalWindowTest, TheLateEndOfAConnectionLeavesTheChecksQueuedForTheNextOne)
{
    const Record_s recA = Waiting(934, StoreFax(QStringLiteral("a934.tif")));
    const Record_s recB = AtApprovalStep(935, StoreFax(QStringLiteral("b935.tif")));
    Connect();
    CFaxExpFrame* a = OpenFaxExpFrame(recA);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
    CFaxExpFrame* b = OpenFaxExpFrame(recB);
    Choose(b->FaxExpBar(), 1914, QString());
    StampOtherSeal(a, QPoint(200, 150));
    QPointer<CFaxExpFrame> aliveB(b);
    const int first = server->AcceptCount();
    boxes.clear();
    MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        boxes.push_back(text);
        if (text != LoadUiString(1917))
            return IDOK;
        server->CloseClient();
        EXPECT_TRUE(PumpUntil([&] { return IsConnected() == 1 && server->AcceptCount() == first + 1; }, 6000));
        EXPECT_NE(StopSendProc(), 0);
        EXPECT_TRUE(b->OnCommand(CFaxExpBar::ID_SUBMIT));
        EXPECT_TRUE(b->FaxExpBar()->IsChecking());
        return IDYES;
    });
    replies = {0};
    ASSERT_TRUE(a->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 2; }));
    PumpFor(100);
    EXPECT_TRUE(OpcodesOn(first + 1).empty()) << "B's check waits in the queue";
    replies = {0};
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return aliveB.isNull(); })) << "B's check went out, and its answer reached B";
    ASSERT_TRUE(PumpUntil([&] { return Count(146) == 1; }));
    PumpFor(300);
    EXPECT_EQ(boxes, (std::vector<QString>{LoadUiString(1917), LoadUiString(40348)}))
        << "A's decision was not sent; nothing said to B";
    EXPECT_EQ(OpcodesOn(first + 1), (std::vector<uint8_t>{175, 146}));
    EXPECT_EQ(BodyOf(146), DecisionBody(935, true, 1, ""));
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, recB.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, recA.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval);
}

TEST_F(ApprovalWindowTest, ClosingEveryWindowClosesTheNewestFirst)
{
    const QString stored = StoreFax(QStringLiteral("order.tif"));
    std::vector<QObject*> opened;
    for (int faxId : {910, 911, 912})
        opened.push_back(OpenFaxExpFrame(Waiting(faxId, stored)));
    struct CloseRecorder : QObject {
        std::vector<QObject*> closed;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Close)
                closed.push_back(watched);
            return false;
        }
    } recorder;
    for (QObject* frame : opened)
        frame->installEventFilter(&recorder);
    CloseFaxExpFrames();
    EXPECT_EQ(recorder.closed, (std::vector<QObject*>{opened[2], opened[1], opened[0]}));
    EXPECT_TRUE(g_FaxExpFrames.empty());
}

namespace {

// The data folder, and with it the database, on a small disk of its own that a test fills.
class ApprovalWindowFullDiskTest : public ApprovalWindowTest {
protected:
    std::unique_ptr<FullDisk> disk;

    void SetUp() override
    {
        disk = std::make_unique<FullDisk>(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
        ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
        ApprovalWindowTest::SetUp();
    }

    void TearDown() override
    {
        ApprovalWindowTest::TearDown();
        disk.reset();
    }
};

} // namespace

// The server said yes and the decision went, but the disk is full by then: the fax is not shown
// filed while the database holds it where it was; its filing is kept and made once there is room.
TEST_F(ApprovalWindowFullDiskTest, ADecidedFaxTheDiskRefusesToFileIsKeptAndFiledOnceThereIsRoom)
{
    // The stored fax lies on another disk: only the database meets the full one.
    QTemporaryDir elsewhere;
    const QString stored = elsewhere.filePath(QStringLiteral("kept.tif"));
    ASSERT_TRUE(QFile::copy(StoreFax(QStringLiteral("src.tif")), stored));
    const Record_s rec = Waiting(908, stored);
    Connect();
    CFaxExpFrame* frame = OpenFaxExpFrame(rec);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Stamp(frame, QPoint(200, 150));
    bool filled = false;
    onCheckAnswer = [&] { filled = disk->Fill(); };
    replies = {0};
    QPointer<CFaxExpFrame> alive(frame);
    ASSERT_TRUE(frame->OnCommand(CFaxExpBar::ID_SUBMIT));
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); }));
    ASSERT_TRUE(filled);
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> ops = server->Opcodes();
        return std::find(ops.begin(), ops.end(), 147) != ops.end();
    }));
    // Stored where it was, read where the decision put it.
    Record_s filed;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::PendingApproval);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);
    EXPECT_FALSE(CKeptWrites::IsEmpty());

    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(filed, rec.RecID));
    EXPECT_EQ(filed.FolderID, SystemFolder::Agreed);
    EXPECT_EQ(filed.SubType & 2, 2);
}
