#include "FaxTrafficFixture.h"

#include "CDBAudit.h"
#include "CDBFaxRec.h"
#include "COPAudit.h"
#include "COPFaxAuditError.h"
#include "DatabaseReadRefusal.h"
#include "TestFaxFiles.h"
#include "TestFaxMessages.h"

#include <QStringList>

#include <string>
#include <vector>

namespace {

using namespace TestFaxMessages;

// The approval messages with a logged-on user (id 5), the record callbacks logged, a main window
// keeping its status texts, and a message callback.
class ApprovalTest : public FaxTrafficFixture {
protected:
    explicit ApprovalTest(bool fullDisk = false) : FaxTrafficFixture(fullDisk) {}

    // A local record as the user's own copy or an approver's copy.
    int AddLocal(int folder, int faxId, const char* status, const char* type = "01")
    {
        Record_s record;
        record.FolderID = folder;
        record.FaxID = faxId;
        record.Status = QString::fromLatin1(status);
        record.Type = QString::fromLatin1(type);
        record.SubType = 1;
        // The user's own fax waiting for approval (15), or an approver's copy waiting for this
        // user's decision (11): neither is a received fax.
        record.RecType = folder == 11 ? 2 : 1;
        record.Title = QStringLiteral("own");
        record.StorePath = QStringLiteral("own.tif");
        return CDBFaxRec::AddFaxRec(record);
    }

    static TestTagRecord ServerRecord(uint32_t recId, uint32_t faxId, const std::string& status,
                                      const std::string& type = "01")
    {
        return TestTagRecord().Int(2, faxId).Int(3, recId).Text(4, type).Text(6, "server copy").Text(24, status)
            .Text(17, "2026-12-14 10:00:00").Text(42, "3").Int(16, 1);
    }

    std::vector<Record_s> InFolder(int folder)
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, folder);
        return records;
    }

    int NewestRecId()
    {
        std::vector<Record_s> all;
        CDBFaxRec::GetFaxRecs(all);
        int newest = 0;
        for (const Record_s& record : all)
            newest = std::max(newest, record.RecID);
        return newest;
    }
};

class ApprovalFullDiskTest : public ApprovalTest {
protected:
    ApprovalFullDiskTest() : ApprovalTest(true) {}
};

// An Audit_s as it must travel: every one of its twelve tags, in order.
TestTagRecord AuditTags(uint32_t faxId, uint32_t userId, uint32_t badgeId, bool agree, const std::string& angle,
                        const std::string& x, const std::string& y, const std::string& factor, const std::string& page,
                        uint32_t step, const std::string& remark)
{
    return TestTagRecord().Int(144, faxId).Int(145, userId).Int(146, badgeId).Int(147, agree ? 1 : 0).Text(148, angle)
        .Text(149, x).Text(150, y).Text(151, factor).Text(152, page).Int(153, step).Text(154, remark).Text(155, "");
}

// A SealHis_s as it must travel (its integers widened with sign).
TestTagRecord SealHistory(uint32_t faxId, const std::string& userBadge)
{
    return TestTagRecord().Int(213, 0).Int(214, faxId).Text(215, userBadge).Text(216, "01").Text(217, "").Text(218, "");
}

SealBadge_s PlacedSeal(int badgeId, bool dateSeal, const QString& file = QString())
{
    SealBadge_s seal;
    seal.BadgeID = badgeId;
    seal.Angle = 90;
    seal.StartX = 10;
    seal.StartY = 20;
    seal.Factor = 1.5f;
    seal.Page = 2;
    seal.DateBadge = dateSeal;
    seal.BadeFile = file;
    return seal;
}

TestTagRecord AuditRecord(uint32_t faxId, uint32_t userId, uint32_t badgeId, const std::string& data)
{
    return TestTagRecord().Int(144, faxId).Int(145, userId).Int(146, badgeId).Int(147, 1).Text(148, "0")
        .Text(149, "10").Text(150, "20").Text(151, "1.000000").Text(152, "1").Int(153, 2).Text(154, "ok").Text(155, data);
}

} // namespace

TEST_F(ApprovalTest, StepCheckSendsTheFaxIdAndBothStepsAsTextAndNothingForFaxIdZero)
{
    COPFaxAuditError::SendAuditError(0, 1, 2);
    COPFaxAuditError::SendAuditError(7, 12, -1);
    ASSERT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{175}));
    PumpFor(100);
    ASSERT_EQ(server.FrameCount(), 1u);
    EXPECT_EQ(BodyOf(175), (Bytes{0x07, 0x00, 0x00, 0x00, 0x02, 0x00, '1', '2', 0x02, 0x00, '-', '1'}));
    StepCheck check;
    ASSERT_TRUE(ReadStepCheck(BodyOf(175), check));
    EXPECT_EQ(check.faxId, 7u);
    EXPECT_EQ(check.step, "12");
    EXPECT_EQ(check.sealStep, "-1");
}

TEST_F(ApprovalTest, ADecisionWithoutSealsIsTheDecisionAndACountOfZero)
{
    Audit_s decision;
    decision.FaxID = 900;
    decision.UserID = 5;
    decision.Agree = true;
    decision.StepNum = 2;
    decision.Remark = QStringLiteral("ok");
    COPAudit::SendAudit(decision, {}, User());
    ASSERT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{146}));
    PumpFor(100);
    EXPECT_EQ(server.Opcodes(), (std::vector<uint8_t>{146}));
    Bytes expected = AuditTags(900, 5, 0, true, "0", "0", "0", "0.000000", "0", 2, "ok").Encode();
    expected.push_back(0x00);
    expected.push_back(0x00);
    EXPECT_EQ(BodyOf(146), expected);
}

TEST_F(ApprovalTest, ADateSealsPictureGoesUpFirstThenEachSealsHistoryThenTheDecision)
{
    const QString picture = GetSendFilePath(User(), true) + QStringLiteral("dateseal.png");
    const Bytes content = Content(3000, 3);
    WriteBytes(picture, content);
    SealBadge_s dateSeal = PlacedSeal(7, true, picture);
    SealBadge_s plain = PlacedSeal(8, false, QStringLiteral("/nowhere/seal.png"));
    SealBadge_s lost = PlacedSeal(9, true, GetSendFilePath(User(), true) + QStringLiteral("missing.png"));
    const std::vector<SealBadge_s*> seals{&dateSeal, &plain, &lost};
    Audit_s decision;
    decision.FaxID = 900;
    decision.UserID = 5;
    decision.Agree = false;
    decision.StepNum = 4;
    decision.Remark = QStringLiteral("no");
    COPAudit::SendAudit(decision, seals, User());

    // Header, two parts each with its keep-alive, three histories, the decision.
    const std::vector<uint8_t> opcodes = WaitOpcodes(9);
    ASSERT_EQ(opcodes, (std::vector<uint8_t>{132, 132, 128, 132, 128, 166, 166, 166, 146}));
    const std::vector<TestFaxServer::Frame> frames = server.Frames();
    size_t at = 0;
    TestFaxFiles::Upload upload;
    std::string error;
    ASSERT_TRUE(TestFaxFiles::ReadFileUpload(frames, at, upload, error)) << error;
    EXPECT_EQ(upload.content, content);
    EXPECT_EQ(upload.ext, "png");
    EXPECT_EQ(frames[5].body, SealHistory(900, "U5B7").Encode());
    EXPECT_EQ(frames[6].body, SealHistory(900, "U5B8").Encode());
    EXPECT_EQ(frames[7].body, SealHistory(900, "U5B9").Encode());

    Decision sent;
    ASSERT_TRUE(ReadDecision(frames[8].body, sent));
    EXPECT_EQ(sent.decision.Encode(), AuditTags(900, 5, 0, false, "0", "0", "0", "0.000000", "0", 4, "no").Encode());
    ASSERT_EQ(sent.seals.size(), 3u);
    EXPECT_EQ(sent.seals[0].dateSeal, 1);
    EXPECT_EQ(sent.seals[0].hash, TestFaxFiles::Md5(content));
    EXPECT_EQ(sent.seals[0].placement.Encode(),
              AuditTags(900, 5, 7, false, "90", "10", "20", "1.500000", "2", 4, "no").Encode());
    EXPECT_EQ(sent.seals[1].dateSeal, 0);
    EXPECT_EQ(sent.seals[1].hash, Bytes(16, 0));
    EXPECT_EQ(sent.seals[1].placement.Encode(),
              AuditTags(900, 5, 8, false, "90", "10", "20", "1.500000", "2", 4, "no").Encode());
    // A date seal whose picture cannot be read still says so, with a zero hash.
    EXPECT_EQ(sent.seals[2].dateSeal, 1);
    EXPECT_EQ(sent.seals[2].hash, Bytes(16, 0));
}

TEST_F(ApprovalTest, ASealStepAgreesToEachPlacedSealAndDisagreesForEachRequiredSealNotPlaced)
{
    SealBadge_s placed = PlacedSeal(7, false);
    const std::vector<SealBadge_s*> seals{&placed};
    Record_s record;
    record.FaxID = 900;
    record.StepNum = 1;
    record.BadgeStepNum = 3;
    // Only the exact text of a placed id counts as placed.
    QStringList required{QStringLiteral("7"), QStringLiteral("07"), QStringLiteral(" 9"), QStringLiteral("12"),
                         QStringLiteral("x"), QStringLiteral("7")};
    COPAudit::SendBadgeAudit(record, QStringLiteral("sealed"), User(), seals, required);
    EXPECT_EQ(required, (QStringList{QStringLiteral("07"), QStringLiteral(" 9"), QStringLiteral("12"), QStringLiteral("x")}));
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{166, 147}));
    EXPECT_EQ(BodyOf(166), SealHistory(900, "U5B7").Encode());
    SealStep sent;
    ASSERT_TRUE(ReadSealStep(BodyOf(147), sent));
    ASSERT_EQ(sent.seals.size(), 1u);
    EXPECT_EQ(sent.seals[0].dateSeal, 0);
    EXPECT_EQ(sent.seals[0].hash, Bytes(16, 0));
    EXPECT_EQ(sent.seals[0].placement.Encode(),
              AuditTags(900, 5, 7, true, "90", "10", "20", "1.500000", "2", 3, "sealed").Encode());
    ASSERT_EQ(sent.missing.size(), 4u);
    const uint32_t ids[] = {7, 9, 12, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sent.missing[i].Encode(),
                  AuditTags(900, 5, ids[i], false, "0", "0", "0", "0.000000", "0", 3, "sealed").Encode());

    // Every required seal placed: none left, and the caller's list is empty.
    server.ClearReceived();
    QStringList all{QStringLiteral("7")};
    COPAudit::SendBadgeAudit(record, QStringLiteral("sealed"), User(), seals, all);
    EXPECT_TRUE(all.isEmpty());
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{166, 147}));
    ASSERT_TRUE(ReadSealStep(BodyOf(147), sent));
    EXPECT_TRUE(sent.missing.empty());
}

TEST_F(ApprovalTest, AuditEntriesAreAddedOnceAndACutListAddsNone)
{
    const Bytes body = AuditListBody({AuditRecord(900, 5, 7, ""), AuditRecord(900, 5, 8, "d"), AuditRecord(900, 6, 7, "")});
    Deliver(172, body);
    Deliver(172, body);
    std::vector<Audit_s> audits;
    CDBAudit::GetAudits(audits);
    ASSERT_EQ(audits.size(), 3u);
    Audit_s audit;
    ASSERT_TRUE(CDBAudit::GetAudit(900, 5, 8, QStringLiteral("d"), audit));
    EXPECT_TRUE(audit.Agree);
    EXPECT_EQ(audit.StartX, 10);
    EXPECT_EQ(audit.StartY, 20);
    EXPECT_EQ(audit.StepNum, 2);
    EXPECT_EQ(audit.Remark, QStringLiteral("ok"));

    // Two announced, one whole and one cut: nothing is stored.
    Bytes cut = AuditListBody({AuditRecord(901, 5, 7, ""), AuditRecord(901, 5, 9, "")});
    cut.resize(cut.size() - 3);
    Deliver(172, cut);
    CDBAudit::GetAudits(audits);
    EXPECT_EQ(audits.size(), 3u);
}

TEST_F(ApprovalTest, PassedMovesTheOwnCopyToTheOutboxAndFilesTheServerCopyAsPassed)
{
    const int own = AddLocal(15, 900, "08");
    const QString path = RegisterPartFile(0x41, "passed fax");
    Deliver(154, FaxBody(Bytes(16, 0x41), ServerRecord(own, 900, "13")));

    const Record_s moved = Stored(own);
    EXPECT_EQ(moved.FolderID, 8);
    EXPECT_EQ(moved.Status, QStringLiteral("00"));
    EXPECT_EQ(moved.SubType & 1, 0);
    EXPECT_EQ(moved.StorePath, GetFaxFilePath(QStringLiteral("own.tif"), true, User()));
    const int copy = NewestRecId();
    ASSERT_NE(copy, own);
    const Record_s passed = Stored(copy);
    EXPECT_EQ(passed.FolderID, 16);
    EXPECT_EQ(passed.Status, QStringLiteral("10"));
    EXPECT_EQ(passed.FaxID, 900);
    EXPECT_EQ(passed.StorePath, path);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + std::to_string(own) + " 15", "tree 15", "tree 8",
                                               "insert " + std::to_string(own) + " 8 00", "tree 16",
                                               "insert " + std::to_string(copy) + " 16 10"}));
    EXPECT_EQ(COPFaxFile::FindPartFile(Bytes(16, 0x41).data()), nullptr);
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 5);
    EXPECT_EQ(notices[0].data.RecID, copy);
    EXPECT_EQ(notices[0].data.FaxID, 900);
    EXPECT_EQ(QString::fromUtf16(notices[0].data.Title), QStringLiteral("server copy"));
    EXPECT_EQ(notices[0].data.SendCh, 3);
    EXPECT_EQ(notices[0].data.SendOnTime, 1);
    EXPECT_EQ(QString::fromUtf16(notices[0].data.SendTime), QStringLiteral("2026-12-14 10:00:00"));
    EXPECT_EQ(statusTexts, (std::vector<QString>{QStringLiteral("您申请发送的传真被签审通过。")}));
}

TEST_F(ApprovalTest, PassedLeavesACopyAlreadySendingAndOneThatDoesNotExist)
{
    const int sending = AddLocal(9, 900, "01", "02");
    Deliver(154, FaxBody(Bytes(16, 0x42), ServerRecord(sending, 900, "13", "02")));
    EXPECT_EQ(Stored(sending).FolderID, 9);
    EXPECT_EQ(Stored(sending).Status, QStringLiteral("01"));
    ASSERT_EQ(InFolder(16).size(), 1u);
    EXPECT_TRUE(InFolder(16)[0].StorePath.isEmpty());
    EXPECT_EQ(statusTexts, (std::vector<QString>{QStringLiteral("您申请发送的留言被签审通过。")}));

    // No local record has RecID 4242: nothing is refiled, nothing empty is stored or shown.
    calls.clear();
    Deliver(154, FaxBody(Bytes(16, 0x43), ServerRecord(4242, 901, "13")));
    EXPECT_EQ(InFolder(8).size(), 0u);
    EXPECT_EQ(InFolder(16).size(), 2u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "tree 16");
}

TEST_F(ApprovalTest, PassedLeavesTheOwnCopyInTheOutboxOrTheSentFoldersAndMovesItFromAnyOther)
{
    struct Case {
        int folder;
        const char* status;
        int after;
    };
    const Case cases[] = {{8, "00", 8}, {9, "01", 9}, {19, "13", 19}, {20, "14", 20}, {12, "09", 8}, {17, "11", 8}};
    uint32_t faxId = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const int own = AddLocal(c.folder, int(++faxId), c.status);
        Deliver(154, FaxBody(Bytes(16, 0x45), ServerRecord(uint32_t(own), faxId, "13")));
        const Record_s after = Stored(own);
        EXPECT_EQ(after.FolderID, c.after);
        EXPECT_EQ(after.Status, c.folder == c.after ? QString::fromLatin1(c.status) : QStringLiteral("00"));
    }
    EXPECT_EQ(InFolder(16).size(), std::size(cases));
}

// The server names the user's copy by the RecID the upload carried; the copy must be that fax's as
// well: its server id, or none yet (its 144 never stored), gone up, and the name of the file it
// uploaded. A row with that RecID and another fax's id, or without an id and another file, or
// still queued, stays where it is.
TEST_F(ApprovalTest, AResultMovesOnlyTheOwnCopyThatUploadedTheFax)
{
    struct Case {
        const char* name;
        int heldFaxId;
        uint32_t serverFaxId;
        const char* uploaded;   // tag 21 as the server echoes it; null: none
        bool moved;
        // Gone up: handed, waiting for the server's word.
        int subType = 1 | SUBTYPE_HANDED;
    };
    const Case cases[] = {
        {"its server id", 960, 960, nullptr, true},
        {"another fax's server id", 961, 962, "/home/u/Users/sender/Fax/Send/own.tif", false},
        {"no id yet, the file it uploaded", 0, 963, "/home/u/Users/sender/Fax/Send/own.tif", true},
        {"no id yet, the file it uploaded, named the other way", 0, 964, "C:\\Fax\\Send\\own.tif", true},
        {"no id yet, another file", 0, 965, "/home/u/Users/sender/Fax/Send/other.tif", false},
        {"no id yet, no file named", 0, 966, nullptr, false},
        // Not gone up: no answer of the server is about it, whatever it names.
        {"no id yet, the file it has, still queued", 0, 967, "/home/u/Users/sender/Fax/Send/own.tif", false, 1 | 4},
        // Settled by the server's word already (filed as not sent): no reply of the server is about it.
        {"no id yet, the file it uploaded, settled", 0, 968, "/home/u/Users/sender/Fax/Send/own.tif", false, 1},
    };
    for (const uint8_t opcode : {154, 155}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(opcode) + " " + c.name);
            const int own = AddLocal(15, c.heldFaxId, "08");
            Record_s held = Stored(own);
            held.SubType = c.subType;
            ASSERT_TRUE(CDBFaxRec::ModiFaxRec(held));
            TestTagRecord server = ServerRecord(uint32_t(own), c.serverFaxId, "13");
            if (c.uploaded)
                server.Text(21, c.uploaded);
            Deliver(opcode, FaxBody(Bytes(16, 0x48), server));
            const Record_s after = Stored(own);
            EXPECT_EQ(after.FolderID, !c.moved ? 15 : opcode == 154 ? 8 : 20);
            EXPECT_EQ(after.Status, QString::fromLatin1(!c.moved ? "08" : opcode == 154 ? "00" : "14"));
            if (c.moved) {
                EXPECT_EQ(after.FaxID, int(c.serverFaxId)) << "the server's word";
                EXPECT_EQ(after.SubType & SUBTYPE_HANDED, 0);
            }
            // The server's copy is filed all the same.
            Record_s copy;
            EXPECT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(copy, opcode == 154 ? 16 : 17, int(c.serverFaxId)));
            ASSERT_TRUE(CDBFaxRec::DelFaxRec(own));
            ASSERT_TRUE(CDBFaxRec::DelFaxRec(copy.RecID));
        }
    }
}

TEST_F(ApprovalTest, ReturnedFilesTheOwnCopyAsFailedFromAnyFolderAndTheServerCopyAsReturned)
{
    const int own = AddLocal(9, 900, "01");
    const QString path = RegisterPartFile(0x44, "returned fax");
    Deliver(155, FaxBody(Bytes(16, 0x44), ServerRecord(own, 900, "13")));
    const Record_s failed = Stored(own);
    EXPECT_EQ(failed.FolderID, 20);
    EXPECT_EQ(failed.Status, QStringLiteral("14"));
    const int copy = NewestRecId();
    const Record_s returned = Stored(copy);
    EXPECT_EQ(returned.FolderID, 17);
    EXPECT_EQ(returned.Status, QStringLiteral("11"));
    EXPECT_EQ(returned.SubType & 1, 0);
    EXPECT_EQ(returned.StorePath, path);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + std::to_string(own) + " 9", "tree 9", "tree 20",
                                               "insert " + std::to_string(own) + " 20 14", "tree 17",
                                               "insert " + std::to_string(copy) + " 17 11"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 6);
    EXPECT_EQ(notices[0].data.RecID, copy);
    Deliver(155, FaxBody(Bytes(16, 0x45), ServerRecord(4242, 901, "13", "02")));
    EXPECT_EQ(statusTexts, (std::vector<QString>{QStringLiteral("您申请发送的传真被签审退回。"),
                                                 QStringLiteral("您申请发送的留言被签审退回。")}));
}

TEST_F(ApprovalTest, FlowEndMovesTheApproversCopyOrFilesTheServerCopyInSealingDone)
{
    const int waiting = AddLocal(11, 900, "09");
    const int returnedFlow = AddLocal(11, 901, "09");
    const QString notAttached = RegisterPartFile(0x46, "ended");
    const QString path = RegisterPartFile(0x49, "ended");
    Deliver(174, FaxBody(Bytes(16, 0x46), ServerRecord(1, 900, "10")));
    Deliver(174, FaxBody(Bytes(16, 0x47), ServerRecord(1, 901, "11", "02")));
    Deliver(174, FaxBody(Bytes(16, 0x49), ServerRecord(1, 902, "11")));
    EXPECT_EQ(COPFaxFile::FindPartFile(Bytes(16, 0x46).data()), nullptr);
    // The copy keeps its own file: the received one, which no record names, is not left behind.
    EXPECT_FALSE(QFile::exists(notAttached));

    EXPECT_EQ(Stored(waiting).FolderID, 14);
    EXPECT_EQ(Stored(waiting).Status, QStringLiteral("10"));
    EXPECT_EQ(Stored(waiting).StorePath, GetFaxFilePath(QStringLiteral("own.tif"), true, User()));
    // A returned flow keeps the copy's own state.
    EXPECT_EQ(Stored(returnedFlow).FolderID, 14);
    EXPECT_EQ(Stored(returnedFlow).Status, QStringLiteral("09"));
    const Record_s added = Stored(NewestRecId());
    EXPECT_EQ(added.FaxID, 902);
    EXPECT_EQ(added.FolderID, 14);
    EXPECT_EQ(added.Status, QStringLiteral("11"));
    EXPECT_EQ(added.StorePath, path);
    EXPECT_EQ(calls.front(), "remove " + std::to_string(waiting) + " 11");
    EXPECT_EQ(calls.back(), "insert " + std::to_string(added.RecID) + " 14 11");
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(statusTexts, std::vector<QString>(3, QStringLiteral("有新完成的申请流程。")));
}

// A result or a flow's end whose local copy cannot be read is told as a change of the fax's state
// (40581): the copy is neither left as it was unseen nor listed a second time, and the pages
// received for an approver's copy that may be there are not left behind.
TEST_F(ApprovalTest, AResultWhoseCopyCannotBeReadIsToldAndFilesNoSecondCopy)
{
    const int own = AddLocal(15, 900, "08");
    const int waiting = AddLocal(11, 901, "09");
    const QString path = RegisterPartFile(0x4D, "ended");
    {
        DatabaseReadRefusal refusal("TCFaxRecord", "Title");
        ASSERT_TRUE(refusal.Armed());
        Deliver(154, FaxBody(Bytes(16, 0x4E), ServerRecord(uint32_t(own), 900, "13")));
        EXPECT_EQ(notStored, (std::vector<unsigned int>{40581}));
        notStored.clear();
        notKept.clear();
        Deliver(174, FaxBody(Bytes(16, 0x4D), ServerRecord(1, 901, "10")));
        EXPECT_EQ(notStored, (std::vector<unsigned int>{40581}));
        EXPECT_TRUE(notKept.empty());
    }
    EXPECT_EQ(Stored(own).FolderID, 15);
    EXPECT_EQ(Stored(waiting).FolderID, 11);
    EXPECT_EQ(NewestRecId(), waiting);
    EXPECT_EQ(COPFaxFile::FindPartFile(Bytes(16, 0x4D).data()), nullptr);
    EXPECT_FALSE(QFile::exists(path));
}

// An approver's copy whose pages the disk refused when it arrived takes the pages the end of its
// flow brings, and is no longer marked.
TEST_F(ApprovalTest, FlowEndGivesItsPagesToAnApproversCopyHeldWithoutThem)
{
    Record_s lacking;
    lacking.FolderID = 11;
    lacking.FaxID = 903;
    lacking.Status = QStringLiteral("09");
    lacking.Type = QStringLiteral("01");
    lacking.SubType = SUBTYPE_PAGES_NOT_STORED;
    const int recId = CDBFaxRec::AddFaxRec(lacking);
    ASSERT_GT(recId, 0);
    const QString path = RegisterPartFile(0x4A, "ended with pages");
    Deliver(174, FaxBody(Bytes(16, 0x4A), ServerRecord(1, 903, "10")));
    const Record_s moved = Stored(recId);
    EXPECT_EQ(moved.FolderID, 14);
    EXPECT_EQ(moved.StorePath, path);
    EXPECT_EQ(moved.SubType & SUBTYPE_PAGES_NOT_STORED, 0);
    EXPECT_EQ(ReadBytes(path), QByteArray("ended with pages"));
    EXPECT_EQ(InFolder(14).size(), 1u);
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
}

TEST_F(ApprovalTest, ResultsCutShortChangeNothing)
{
    const int own = AddLocal(11, 900, "09");
    for (uint8_t opcode : {154, 155, 174}) {
        const Bytes whole = FaxBody(Bytes(16, 0x48), ServerRecord(own, 900, "10"));
        for (size_t size : {size_t(0), size_t(10), size_t(17), whole.size() - 1}) {
            SCOPED_TRACE(std::to_string(opcode) + " cut to " + std::to_string(size));
            Deliver(opcode, Bytes(whole.begin(), whole.begin() + long(size)));
            EXPECT_EQ(Stored(own).FolderID, 11);
            EXPECT_EQ(Stored(own).Status, QStringLiteral("09"));
            EXPECT_EQ(NewestRecId(), own);
        }
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_TRUE(notices.empty());
}

// The approver's decision (moved to the agreed folder, marked decided) is kept on a full disk; room
// comes back and, before the kept move is written, the flow ends (174). The decision is where every
// read finds the copy: not in folder 11, so the end files the server's copy with its file in
// folder 14 beside it, and the decision lands as it was taken.
TEST_F(ApprovalFullDiskTest, AKeptDecisionStaysWhenTheFlowEndsBeforeItIsWritten)
{
    const int approver = AddLocal(11, 904, "09");
    ASSERT_TRUE(disk->Fill());
    const FaxRecChange decided = FaxRecChange().Set(&Record_s::FolderID, 12).SetSubTypeBits(2);
    EXPECT_EQ(CKeptWrites::ChangeFaxRec(approver, decided), CDBFaxRec::CHANGE_KEPT);
    EXPECT_EQ(Stored(approver).FolderID, 11);
    disk->Free();
    // Held: no event runs between the room coming back and the end of the flow.
    const QString path = RegisterPartFile(0x4B, "the ended flow");
    Deliver(174, FaxBody(Bytes(16, 0x4B), ServerRecord(1, 904, "10")));
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    const Record_s decision = Stored(approver);
    EXPECT_EQ(decision.FolderID, 12);
    EXPECT_EQ(decision.SubType & 2, 2);
    EXPECT_EQ(decision.Status, "09");
    const std::vector<Record_s> ended = InFolder(14);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].FaxID, 904);
    EXPECT_NE(ended[0].RecID, approver);
    EXPECT_EQ(ended[0].StorePath, path);
    EXPECT_EQ(ReadBytes(path), QByteArray("the ended flow"));
}

// The approver decided on a copy whose pages the disk had refused (now in the agreed folder); the
// end of the flow files the server's copy in folder 14. It comes in place of a copy of the same fax
// held without pages only in its own folder: the decided copy keeps its row and folder.
TEST_F(ApprovalTest, FlowEndReplacesAPagelessCopyOnlyInItsOwnFolder)
{
    Record_s decided;
    decided.FolderID = 12;
    decided.FaxID = 905;
    decided.Status = QStringLiteral("09");
    decided.Type = QStringLiteral("01");
    decided.SubType = SUBTYPE_PAGES_NOT_STORED | 2;
    const int decidedId = CDBFaxRec::AddFaxRec(decided);
    ASSERT_GT(decidedId, 0);
    const QString path = RegisterPartFile(0x4C, "ended elsewhere");
    Deliver(174, FaxBody(Bytes(16, 0x4C), ServerRecord(1, 905, "10")));
    EXPECT_EQ(Stored(decidedId).FolderID, 12);
    EXPECT_EQ(Stored(decidedId).SubType, SUBTYPE_PAGES_NOT_STORED | 2);
    const std::vector<Record_s> ended = InFolder(14);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NE(ended[0].RecID, decidedId);
    EXPECT_EQ(ended[0].StorePath, path);
}
