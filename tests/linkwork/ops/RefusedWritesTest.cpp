#include "FaxTrafficFixture.h"

#include "CDBAdv.h"
#include "CDBAudit.h"
#include "CDBBadge.h"
#include "CDBChStatus.h"
#include "CDBChannelCfg.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFaxPageCfg.h"
#include "CDBFooter.h"
#include "CDBGlobalCfg.h"
#include "CDBOrg.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "COPDBSync.h"
#include "DatabaseWriteHook.h"
#include "TestFaxMessages.h"

#include <functional>
#include <map>
#include <utility>

namespace {

using NotStoredTold = std::pair<unsigned int, int>;

// What the server sends while the disk is full: a logged-on user (id 5) whose data folder is a
// filesystem of its own, and a main window that keeps what it is told of the refusals and the
// channel states it is shown.
class RefusedWritesTest : public FaxTrafficFixture {
protected:
    RefusedWritesTest() : FaxTrafficFixture(true) {}

    std::vector<NotStoredTold> told;
    // Whether the database's last refusal was the full disk as each was told: the reason the
    // main window reads then.
    std::vector<bool> toldFull;
    int statesShown = 0;
    std::vector<QString> advertsShown;
    WndHandle window = 0;

    void SetUp() override
    {
        FaxTrafficFixture::SetUp();
        window = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam l) -> LResult {
            if (msg == 0x878) {
                told.emplace_back(static_cast<unsigned int>(w), static_cast<int>(l));
                toldFull.push_back(CClientDBManager::LastErrorIsNoSpace());
            }
            statesShown += msg == 0x86F;
            if (msg == 0x86A)
                advertsShown.push_back(*reinterpret_cast<const QString*>(w));
            return 0;
        });
        SetMainWnd(window);
    }

    void TearDown() override
    {
        SetMainWnd(0);
        UnregisterMsgTarget(window);
        FaxTrafficFixture::TearDown();
    }
    // An advertisement held (its row and its file) and a file arriving under the hash of 16
    // bytes `part`, then the disk full.
    void HoldAdvertisementOnAFullDisk(int id, const QString& file, uint8_t part)
    {
        QDir().mkpath(GetAdvDir());
        AdvInf_s adv;
        adv.ID = id;
        adv.Content = file;
        ASSERT_TRUE(CDBAdv::AddAdv(adv));
        QFile picture(file);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
        picture.close();
        RegisterPartFile(part, "animated");
        ASSERT_TRUE(disk->Fill());
    }
};

// status 0, the count and the entries (each with a hash that names no file for the lists with
// files), and a kept-ids tail when kept is given.
Bytes ListBody(const std::vector<Bytes>& entries, bool files = false, const std::vector<uint32_t>* kept = nullptr)
{
    Bytes body{0};
    TestFaxServer::PutUInt32(body, uint32_t(entries.size()));
    for (const Bytes& entry : entries) {
        if (files)
            TestFaxServer::PutBytes(body, Bytes(16, 0xEE));
        TestFaxServer::PutBytes(body, entry);
    }
    if (kept) {
        TestFaxServer::PutUInt32(body, uint32_t(kept->size()));
        for (uint32_t id : *kept)
            TestFaxServer::PutUInt32(body, id);
    }
    return body;
}

Bytes Counted(std::initializer_list<TestTagRecord> records)
{
    Bytes body;
    TestFaxServer::PutUInt16(body, uint16_t(records.size()));
    for (const TestTagRecord& record : records)
        record.AppendTo(body);
    return body;
}

const std::vector<uint32_t> kKeepOne = {1};

struct RefusedCase {
    const char* name;
    uint8_t opcode;
    Bytes body;
    unsigned int nameId;  // the client's text naming what was not stored
    int form;             // 0: asked for again at the next log-on, 1: sent by the server of its own accord
    std::function<bool()> stored;
};

const std::vector<RefusedCase>& RefusedCases()
{
    static const std::vector<RefusedCase> cases = {
        {"ApprovalEntries", 172,
         TestFaxMessages::AuditListBody({TestTagRecord().Int(144, 900).Int(145, 5).Int(146, 7).Int(147, 1)
                                             .Text(148, "0").Text(149, "10").Text(150, "20").Text(151, "1.0")
                                             .Text(152, "1").Int(153, 2).Text(154, "ok").Text(155, "")}),
         40580, 1,
         [] {
             std::vector<Audit_s> audits;
             return CDBAudit::GetAudits(audits) && audits.size() == 1;
         }},
        {"PageAllowance", 185, TestTagRecord().Int(245, 5).Text(246, "100").Int(247, 3).Encode(), 40574, 0,
         [] {
             FaxPageCfg_s cfg;
             return CDBFaxPageCfg::GetFaxPageCfg(5, cfg) && cfg.TotalPage == 100;
         }},
        {"ChannelConfiguration", 186,
         Counted({TestTagRecord().Text(17, "C1").Int(18, 1).Text(19, "line").Text(24, "01")}), 40575, 0,
         [] {
             ChannelConfig_s config;
             return CDBChannelCfg::GetOneChannel(QStringLiteral("C1"), 1, config);
         }},
        {"GlobalSettings", 188, TestTagRecord().Int(33, 1).Encode(), 40573, 0,
         [] {
             GlobalCfg_s cfg;
             return CDBGlobalCfg::GetGlobalCfg(cfg) && cfg.HideCC;
         }},
        {"ChannelStates", 189,
         Counted({TestTagRecord().Int(32, 101).Int(33, 1).Text(35, "C1").Text(36, "idle").Text(37, "8001")}), 2216, 0,
         [] {
             ChStatus_s state;
             return CDBChStatus::GetChStatusByChID(QStringLiteral("C1"), 1, state);
         }},
        {"Seals", 137, ListBody({TestTagRecord().Int(112, 1).Text(113, "seal").Text(114, "one.png").Encode()}, true, &kKeepOne),
         40570, 0,
         [] {
             BadgeList_s badge;
             return CDBBadge::GetBadge(1, badge);
         }},
        {"Templates", 182,
         ListBody({TestTagRecord().Int(234, 1).Text(235, "F").Text(237, "f.tif").Text(238, "1").Encode()}, true, &kKeepOne),
         1634, 0,
         [] {
             std::vector<FooterListInf_s> footers;
             return CDBFooter::GetFooters(footers, QUERY_ALL) && footers.size() == 1;
         }},
        {"Covers", 183,
         ListBody({TestTagRecord().Int(224, 1).Text(225, "C").Text(227, "c.tif").Text(228, "1").Encode()}, true, &kKeepOne),
         40571, 0,
         [] {
             std::vector<CoverListInf_s> covers;
             return CDBCover::GetCovers(covers, QUERY_ALL) && covers.size() == 1;
         }},
        {"PublicContacts", 135,
         ListBody({TestTagRecord().Int(80, 1).Text(81, "public").Text(86, "010-1234").Encode()}, false, &kKeepOne),
         1841, 0,
         [] {
             std::vector<ContactInfo_s> contacts;
             return CDBContact::GetContact(contacts, QUERY_PUBLIC) && contacts.size() == 1;
         }},
        {"Users", 136, ListBody({TestTagRecord().Int(48, 900).Text(49, "other").Encode()}), 1846, 0,
         [] {
             UserInfo_s user;
             return CDBUser::GetLocalUser(900, user);
         }},
        {"Properties", 190, ListBody({TestTagRecord().Int(1, 501).Int(2, 0).Text(4, "Region").Encode()}), 40572, 0,
         [] {
             Property_s prop;
             return CDBProp::GetPropByInc(501, prop);
         }},
        {"OrganisationUnits", 138, ListBody({TestTagRecord().Int(128, 10).Text(130, "Sales").Encode()}), 40576, 1,
         [] {
             OrgInf_s org;
             return CDBOrg::GetOrg(10, org);
         }},
    };
    return cases;
}

void PrintTo(const RefusedCase& refused, std::ostream* os)
{
    *os << refused.name;
}

class RefusedReplyTest : public RefusedWritesTest, public ::testing::WithParamInterface<RefusedCase> {};

} // namespace

// What the server answers or hands over once, arriving on a full disk: not stored, and the main
// window is told what it was (while the database's refusal is the last one) and whether the next
// log-on asks for it again. Once there is room the same message is stored and nothing is told.
TEST_P(RefusedReplyTest, IsToldAndStoredOnceThereIsRoom)
{
    const RefusedCase& refused = GetParam();
    ASSERT_FALSE(refused.stored());
    ASSERT_TRUE(disk->Fill());
    Deliver(refused.opcode, refused.body);
    EXPECT_FALSE(refused.stored());
    EXPECT_EQ(told, (std::vector<NotStoredTold>{{refused.nameId, refused.form}}));
    EXPECT_EQ(toldFull, std::vector<bool>{true}) << "told with the full disk as its reason";
    EXPECT_EQ(statesShown, 0) << "a channel state not stored is not shown as the line's";

    disk->Free();
    told.clear();
    Deliver(refused.opcode, refused.body);
    EXPECT_TRUE(refused.stored());
    EXPECT_TRUE(told.empty());
}

INSTANTIATE_TEST_SUITE_P(EachReply, RefusedReplyTest, ::testing::ValuesIn(RefusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A list that follows the synchronisation marker, refused: the marker is forgotten and the one the
// server closes that synchronisation with is not taken, so the next synchronisation asks for
// everything. A list asked for by the ids held (seals) comes again anyway: the marker moves on.
TEST_F(RefusedWritesTest, AListThatFollowsTheMarkerRefusedMakesTheNextSynchronisationAskForEverything)
{
    const struct {
        uint8_t opcode;
        Bytes body;
        QString markerAfter;
    } lists[] = {
        {136, ListBody({TestTagRecord().Int(48, 900).Text(49, "other").Encode()}), QString()},
        {137, ListBody({TestTagRecord().Int(112, 1).Text(113, "seal").Text(114, "one.png").Encode()}, true, &kKeepOne),
         QStringLiteral("m2")},
    };
    // Property categories enough that the property request does not empty the marker itself.
    for (int id : {701, 702}) {
        Property_s category;
        category.IncID = id;
        category.Belong = 0;
        category.SName = QStringLiteral("category %1").arg(id);
        ASSERT_TRUE(CDBProp::AddProp(category));
    }
    for (const auto& list : lists) {
        SCOPED_TRACE(int(list.opcode));
        CServer::m_UsrPref.strDBSyncData = QStringLiteral("m1");
        ASSERT_TRUE(disk->Fill());
        Deliver(list.opcode, list.body);
        Bytes marker;
        TestFaxServer::PutString(marker, "m2");
        Deliver(139, marker);
        EXPECT_EQ(CServer::m_UsrPref.strDBSyncData, list.markerAfter);
        disk->Free();

        server.ClearReceived();
        std::string sync = DBSyncMarker();
        COPDBSync::SendDBSync(sync);
        ASSERT_TRUE(PumpUntil([this] { return !BodyOf(139).empty(); }));
        Bytes expected;
        TestFaxServer::PutString(expected, list.markerAfter.toStdString());
        EXPECT_EQ(BodyOf(139), expected);
        // That synchronisation's own marker is taken.
        Bytes next;
        TestFaxServer::PutString(next, "m3");
        Deliver(139, next);
        EXPECT_EQ(CServer::m_UsrPref.strDBSyncData, QStringLiteral("m3"));
    }
}

// A list reply whose disk fills half-way: its changes are stored together or not at all, and the
// refusal is told once. The disk fills as the second of three changes is written and has room
// again as the third is tried, so a change tried after the refusal would be stored on its own.
// Each name fills several pages of the table, so that every change has pages of its own to write.
TEST_F(RefusedWritesTest, AListReplyRefusedHalfWayStoresNoneOfItsChanges)
{
    const auto longName = [](const std::string& first) { return first + ' ' + std::string(8000, 'x'); };
    const auto entry = [&](int id, const char* newName) {
        return TestTagRecord().Int(80, uint32_t(id)).Text(81, longName(newName)).Text(86, "010-1234").Encode();
    };
    // The first word of each stored name, by public key.
    const auto names = [] {
        std::vector<ContactInfo_s> contacts;
        CDBContact::GetContact(contacts, QUERY_PUBLIC);
        std::map<int, std::string> byId;
        for (const ContactInfo_s& contact : contacts)
            byId[contact.PublicContactID] = contact.SName.section(QLatin1Char(' '), 0, 0).toStdString();
        return byId;
    };
    const std::vector<uint32_t> keepAll = {1, 2, 3};
    const std::vector<uint32_t> keepOne = {1};
    const struct {
        const char* what;
        std::vector<Bytes> entries;
        const std::vector<uint32_t>* kept;
        int fillAt; // the contact whose change meets the full disk
        int freeAt; // the contact whose change is tried once there is room again
        std::map<int, std::string> stored;
    } cases[] = {
        {"a change", {entry(1, "one"), entry(2, "two"), entry(3, "three")}, &keepAll, 2, 3,
         {{1, "one"}, {2, "two"}, {3, "three"}}},
        {"a deletion", {entry(1, "one")}, &keepOne, 2, 3, {{1, "one"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<int, std::string> before = {{1, "contact-1"}, {2, "contact-2"}, {3, "contact-3"}};
        for (const auto& [id, first] : before) {
            ContactInfo_s contact;
            contact.PublicContactID = id;
            contact.SName = QString::fromStdString(longName(first));
            ASSERT_GT(CDBContact::AddContact(contact), 0);
        }
        ASSERT_EQ(names(), before);
        told.clear();
        {
            DatabaseWriteHook fill("fill_contact", "TCContact", "SName", QString::fromStdString(longName(before.at(c.fillAt))),
                                   [this] { disk->Fill(); });
            DatabaseWriteHook free("free_contact", "TCContact", "SName", QString::fromStdString(longName(before.at(c.freeAt))),
                                   [this] { disk->Free(); });
            ASSERT_TRUE(fill.Armed());
            ASSERT_TRUE(free.Armed());
            Deliver(135, ListBody(c.entries, false, c.kept));
        }
        disk->Free();
        EXPECT_EQ(names(), before) << "nothing of the reply is stored";
        EXPECT_EQ(told, (std::vector<NotStoredTold>{{1841, 0}}));

        // With room the same reply is stored whole, without a word.
        told.clear();
        Deliver(135, ListBody(c.entries, false, c.kept));
        EXPECT_EQ(names(), c.stored);
        EXPECT_TRUE(told.empty());
        ASSERT_TRUE(CDBContact::DelAllPubContact());
    }
}

// Without the permission to see them the log-on deletes the local public lists; a deletion the
// database refuses is told, also when it comes before the main window (under the log-on window),
// once that is there.
TEST_F(RefusedWritesTest, AListTheLogOnDeletesThatTheDatabaseKeepsIsToldOnceAMainWindowIsThere)
{
    ContactInfo_s contact;
    contact.PublicContactID = 3;
    contact.SName = QStringLiteral("public");
    ASSERT_GT(CDBContact::AddContact(contact), 0);
    CServer::Permission.ParsePerm(QStringLiteral("26|24|25"));
    SetMainWnd(0);
    ASSERT_TRUE(disk->Fill());
    std::string sync;
    COPDBSync::SendDBSync(sync);
    std::vector<ContactInfo_s> contacts;
    CDBContact::GetContact(contacts, QUERY_PUBLIC);
    EXPECT_EQ(contacts.size(), 1u);
    EXPECT_TRUE(told.empty());
    SetMainWnd(window);
    // The channel states the synchronisation empties are refused alike.
    const std::vector<NotStoredTold> expected = {{1841, 2}, {2216, 0}};
    EXPECT_EQ(told, expected);
    SetMainWnd(0);
    SetMainWnd(window);
    EXPECT_EQ(told, expected) << "told once";
    disk->Free();
}

// A hall fax the server withdraws while the disk is full: its deletion is kept and read as made,
// so the row leaves the list at once; the deletion lands once there is room, without a word more.
TEST_F(RefusedWritesTest, AWithdrawnHallFaxTheDiskRefusesLeavesTheListAtOnceAndIsDeletedLater)
{
    Record_s hall;
    hall.FolderID = 6;
    hall.FaxID = 900;
    hall.Status = QStringLiteral("06");
    hall.Type = QStringLiteral("01");
    const int recId = CDBFaxRec::AddFaxRec(hall);
    ASSERT_GT(recId, 0);
    calls.clear();
    ASSERT_TRUE(disk->Fill());
    Deliver(170, TestFaxMessages::HallDeleteBody({900}));
    Record_s stored;
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(stored, recId));
    EXPECT_TRUE(CDBFaxRec::GetStoredFaxRec(stored, recId)) << "still in the database";
    EXPECT_EQ(calls, (std::vector<std::string>{"tree 6", "remove " + std::to_string(recId) + " 6"}));
    EXPECT_FALSE(CKeptWrites::IsEmpty());

    calls.clear();
    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    EXPECT_FALSE(CDBFaxRec::GetStoredFaxRec(stored, recId));
    EXPECT_TRUE(calls.empty());
}

// An advertisement the list no longer names goes with its file only once its row is deleted; one
// whose row is refused is not shown, and the next list asks for it again.
TEST_F(RefusedWritesTest, AdvertisementsGoAndComeOnlyWithTheirRows)
{
    const QString four = GetAdvDir() + QStringLiteral("four.gif");
    ASSERT_NO_FATAL_FAILURE(HoldAdvertisementOnAFullDisk(4, four, 0x61));
    AdvInf_s adv;
    Deliver(160, Bytes{0, 0});
    EXPECT_TRUE(CDBAdv::GetAdvByRecID(4, adv));
    EXPECT_TRUE(QFile::exists(four));

    Bytes body(16, 0x61);
    TestFaxServer::PutString(body, "server-name.gif");
    TestTagRecord().Int(250, 5).Int(251, 0).Text(253, "spring").AppendTo(body);
    Deliver(149, body);
    EXPECT_FALSE(CDBAdv::GetAdvByRecID(5, adv));
    EXPECT_TRUE(advertsShown.empty());
    EXPECT_FALSE(QFile::exists(GetAdvDir() + QStringLiteral("part97.gif")));
    EXPECT_TRUE(told.empty()) << "the next list asks for it again";

    disk->Free();
    server.ClearReceived();
    Deliver(160, Bytes{1, 0, 5, 0});
    EXPECT_FALSE(CDBAdv::GetAdvByRecID(4, adv));
    EXPECT_FALSE(QFile::exists(four));
    ASSERT_EQ(WaitOpcodes(1), std::vector<uint8_t>{161});
    EXPECT_EQ(BodyOf(161), (Bytes{5, 0}));
}

namespace {

int AddQueued(int recType, int subType)
{
    Record_s record;
    record.RecType = recType;
    record.FolderID = 8;
    record.SubType = subType;
    record.Status = QStringLiteral("00");
    record.Type = QStringLiteral("01");
    return CDBFaxRec::AddFaxRec(record);
}

std::vector<int> QueuedIds()
{
    std::vector<Record_s> queued;
    CDBFaxRec::GetFaxRecUnSend(queued);
    std::vector<int> ids;
    for (const Record_s& record : queued)
        ids.push_back(record.RecID);
    return ids;
}

} // namespace

// What is kept goes to the database before the server's next change, whichever record that one is
// about: the database that takes the new one takes what came before it first.
TEST_F(RefusedWritesTest, TheServersNextChangeStoresWhatIsKeptFirst)
{
    const int first = AddQueued(0, 0);
    const int next = AddQueued(0, 0);
    ASSERT_TRUE(disk->Fill());
    ASSERT_EQ(CKeptWrites::ChangeFaxRec(first, FaxRecChange().Set(&Record_s::Status, QStringLiteral("01"))),
              CDBFaxRec::CHANGE_KEPT);
    disk->Free();
    EXPECT_EQ(CKeptWrites::ChangeFaxRec(next, FaxRecChange().Set(&Record_s::Status, QStringLiteral("04"))),
              CDBFaxRec::CHANGE_STORED);
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    EXPECT_EQ(Stored(first).Status, QStringLiteral("01"));
    EXPECT_EQ(Stored(next).Status, QStringLiteral("04"));
}

// The outbox's queue is read with what is kept in it: a record a kept change queues is in it, one a
// kept change takes out is not, and a queued one whose upload a kept change took comes without
// its upload flag.
TEST_F(RefusedWritesTest, TheOutboxQueueIsReadWithWhatIsKept)
{
    const int queuedByKept = AddQueued(0, 0);
    const int takenOut = AddQueued(1, 4);
    const int uploaded = AddQueued(1, 4);
    const int stays = AddQueued(1, 4);
    ASSERT_EQ(QueuedIds(), (std::vector<int>{takenOut, uploaded, stays}));
    ASSERT_TRUE(disk->Fill());
    ASSERT_EQ(CKeptWrites::ChangeFaxRec(queuedByKept, FaxRecChange().Set(&Record_s::RecType, 1)), CDBFaxRec::CHANGE_KEPT);
    ASSERT_EQ(CKeptWrites::ChangeFaxRec(takenOut, FaxRecChange().Set(&Record_s::RecType, 0)), CDBFaxRec::CHANGE_KEPT);
    ASSERT_EQ(CKeptWrites::ChangeFaxRec(uploaded, FaxRecChange().ClearSubTypeBits(4)), CDBFaxRec::CHANGE_KEPT);
    std::vector<Record_s> queued;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecUnSend(queued));
    std::vector<std::pair<int, int>> flags;   // (record, upload flag)
    for (const Record_s& record : queued)
        flags.emplace_back(record.RecID, record.SubType & 4);
    EXPECT_EQ(flags, (std::vector<std::pair<int, int>>{{queuedByKept, 0}, {uploaded, 0}, {stays, 4}}));
    disk->Free();
    ASSERT_TRUE(CKeptWrites::Flush());
    EXPECT_EQ(QueuedIds(), (std::vector<int>{queuedByKept, uploaded, stays}));
}

// A record the server hands over takes the place of a held row with a kept change as that row was
// read (the kept change in it), as if that change had been stored: the read mark the server's
// record carries stays, over a kept unread mark, stored and read.
TEST_F(RefusedWritesTest, AServerRecordFiledOverAKeptChangeIsDecidedAgainstTheRowAsRead)
{
    Record_s held;
    held.FolderID = 19;
    held.FaxID = 930;
    held.SubType = 1;
    held.Status = QStringLiteral("13");
    held.Type = QStringLiteral("01");
    held.Title = QStringLiteral("held");
    const int id = CDBFaxRec::AddFaxRec(held);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(disk->Fill());
    ASSERT_EQ(CKeptWrites::ChangeFaxRec(id, FaxRecChange().ClearSubTypeBits(1)), CDBFaxRec::CHANGE_KEPT);
    disk->Free();
    Record_s record;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(record, id));
    ASSERT_EQ(record.SubType & 1, 0);
    record.SubType |= 1;
    record.Title = QStringLiteral("from the server");
    std::vector<Record_s> records{record};
    ASSERT_TRUE(CDBFaxRec::WriteAsOne(records, {id}));
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    EXPECT_EQ(Stored(id).SubType & 1, 1);
    EXPECT_EQ(Stored(id).Title, QStringLiteral("from the server"));
    Record_s shown;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(shown, id));
    EXPECT_EQ(shown.SubType & 1, 1);
}

// A new file for an advertisement held, whose row the disk refuses, is not lost: the file the row
// names goes too (the server replaced it), so the next list asks for the advertisement again
// instead of showing the old picture for good.
TEST_F(RefusedWritesTest, AHeldAdvertisementWhoseNewFileIsRefusedIsAskedForAgain)
{
    const QString four = GetAdvDir() + QStringLiteral("four.gif");
    ASSERT_NO_FATAL_FAILURE(HoldAdvertisementOnAFullDisk(4, four, 0x62));
    AdvInf_s adv;
    Bytes body(16, 0x62);
    TestFaxServer::PutString(body, "server-name.gif");
    TestTagRecord().Int(250, 4).Int(251, 0).AppendTo(body);
    Deliver(149, body);
    EXPECT_TRUE(advertsShown.empty());
    ASSERT_TRUE(CDBAdv::GetAdvByRecID(4, adv));
    EXPECT_EQ(adv.Content, four);
    EXPECT_FALSE(QFile::exists(four));
    EXPECT_FALSE(QFile::exists(GetAdvDir() + QStringLiteral("part98.gif")));

    disk->Free();
    server.ClearReceived();
    Deliver(160, Bytes{1, 0, 4, 0});
    ASSERT_EQ(WaitOpcodes(1), std::vector<uint8_t>{161});
    EXPECT_EQ(BodyOf(161), (Bytes{4, 0}));
    EXPECT_TRUE(CDBAdv::GetAdvByRecID(4, adv));
}
