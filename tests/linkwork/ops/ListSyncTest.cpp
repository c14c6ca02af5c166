/*
 * Plays the server's side of list replies and checks what they leave in the local tables, on disk
 * and on screen. A test seeds rows or part files, builds a reply body byte by byte, hands it to
 * Deliver under the list's opcode and reads the result back through the CDB classes. Entries
 * change or add rows by key; where a list ends with kept ids, a listed kind of row whose id is
 * missing there is deleted. Files travel apart from the lists and wait in COPFaxFile's static
 * lists until an entry with the same hash claims them, so loops that leave files there call
 * FreeFaxFile before the next case.
 */
#include "OnlineFixture.h"

#include "CDBBadge.h"
#include "CDBBlack.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFaxRec.h"
#include "CDBFooter.h"
#include "CDBInternalCode.h"
#include "CDBInternationalCode.h"
#include "CDBOrg.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "COPBadge.h"
#include "COPCover.h"
#include "COPFaxFile.h"
#include "COPFlashFile.h"
#include "COPFooter.h"
#include "COPReceiveFax.h"
#include "CPartFile.h"
#include "CommonPaths.h"
#include "FileSizeLimit.h"
#include "TestFaxFiles.h"
#include "WndMessages.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

// A logged-on user with an open database, a main view that counts its reload messages, and
// files the server sent before a list.
class ListSyncTest : public OnlineFixture {
protected:
    // Counts up over the whole test and is not reset by a delivery, so a test compares either the
    // total so far or the difference across one reply.
    int reloads = 0;
    WndHandle view = 0;

    void SetUp() override
    {
        OnlineFixture::SetUp();
        TakeAsLoggedOn(5);
        // The handler captures this, so it must be unregistered before the fixture is gone;
        // TearDown does that. Messages other than 0x85C are answered but not counted.
        view = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam, LParam) -> LResult {
            if (msg == 0x85C)
                ++reloads;
            return 0;
        });
        SetMainViewWnd(view);
    }

    void TearDown() override
    {
        // The reverse of SetUp: the main view is cleared before its target is unregistered, so
        // that nothing can address a handle that no longer exists, and the base fixture goes last.
        SetMainViewWnd(0);
        UnregisterMsgTarget(view);
        OnlineFixture::TearDown();
    }

    QString UserDir() const { return GetUserDir(CServer::GetUserInfo()); }

    // Sixteen equal bytes, the form of hash that ties an entry to a part file:
    // RegisterPartFile(0xA1, ...) is claimed by an entry that begins with Hash(0xA1).
    static Bytes Hash(uint8_t tag) { return Bytes(16, tag); }

};

// status 0, count, the entries, and a kept-ids tail when kept is given.
Bytes ListBody(const std::vector<Bytes>& entries, const std::vector<uint32_t>* kept = nullptr)
{
    // The status byte and the four-byte count take 5 bytes, so the first entry starts at offset 5;
    // the damaged reply further down relies on that.
    Bytes body{0};
    TestFaxServer::PutUInt32(body, uint32_t(entries.size()));
    for (const Bytes& entry : entries)
        TestFaxServer::PutBytes(body, entry);
    // A null pointer and an empty vector mean different things. Null writes no tail at all, as for
    // lists that delete nothing; an empty vector writes a count of 0, which keeps no id and so
    // deletes the rows the list governs.
    if (kept) {
        TestFaxServer::PutUInt32(body, uint32_t(kept->size()));
        for (uint32_t id : *kept)
            TestFaxServer::PutUInt32(body, id);
    }
    return body;
}

Bytes Contact(uint32_t publicId, const std::string& name)
{
    return TestTagRecord().Int(80, publicId).Text(81, name).Text(86, "010-1234").Encode();
}

// Returns the local ContactID, which is not the public id passed in. A test can hold on to it to
// tell a changed row from one deleted and added again.
int AddPublicContact(int publicId, const char* name)
{
    ContactInfo_s contact;
    contact.PublicContactID = publicId;
    contact.SName = QString::fromUtf8(name);
    return CDBContact::AddContact(contact);
}

std::vector<ContactInfo_s> AllContacts()
{
    std::vector<ContactInfo_s> contacts;
    CDBContact::GetContact(contacts, QUERY_ALL);
    // Sorted by name so that tests can index the result; the a-, b-, c- and z- prefixes of the
    // test names fix the positions.
    std::sort(contacts.begin(), contacts.end(),
              [](const ContactInfo_s& a, const ContactInfo_s& b) { return a.SName < b.SName; });
    return contacts;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives a text of its own, so it cannot be mistaken for an empty
    // one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(ListSyncTest, ContactsAreAddedChangedAndDeletedWhilePrivateOnesStay)
{
    const int kept = AddPublicContact(1, "a-old");
    AddPublicContact(2, "b-gone");
    ContactInfo_s own;
    own.Private = 1;
    own.SName = QStringLiteral("z-mine");
    ASSERT_GT(CDBContact::AddContact(own), 0);

    const std::vector<uint32_t> keep = {1, 3};
    // Public id 1 exists and is changed, 3 is new and is added, 2 is not among the kept ids and is
    // deleted. The private contact is in neither list and must be left alone.
    Deliver(135, ListBody({Contact(1, "a-new"), Contact(3, "c-added")}, &keep));

    const std::vector<ContactInfo_s> contacts = AllContacts();
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].SName, QStringLiteral("a-new"));
    // The same local id as before: the row was changed in place, so whatever refers to its
    // ContactID still holds.
    EXPECT_EQ(contacts[0].ContactID, kept);
    EXPECT_EQ(contacts[0].FaxTel, QStringLiteral("010-1234"));
    EXPECT_EQ(contacts[1].SName, QStringLiteral("c-added"));
    EXPECT_EQ(contacts[1].PublicContactID, 3);
    EXPECT_EQ(contacts[1].Private, 0);
    EXPECT_EQ(contacts[2].SName, QStringLiteral("z-mine"));
    // One change, one addition and one deletion, but a single reload for the reply.
    EXPECT_EQ(reloads, 1);
}

TEST_F(ListSyncTest, AReplyWhoseChangesCannotBeStoredTogetherLeavesEveryTableAsItWas)
{
    AddPublicContact(1, "a-old");
    AddPublicContact(2, "b-old");
    {
        // The last entry leaves a reference that only the commit checks: the reply fails at its
        // end, after every entry and deletion went through.
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        // SQLite checks foreign keys only on a connection where this is switched on; without it
        // the dangling reference below would be committed.
        ASSERT_TRUE(CClientDBManager::Execute("PRAGMA foreign_keys = ON;"));
        ASSERT_TRUE(CClientDBManager::Execute("CREATE TABLE Parent(id INTEGER PRIMARY KEY);"));
        ASSERT_TRUE(CClientDBManager::Execute(
            "CREATE TABLE Child(id INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED);"));
        // Parent stays empty, so the 42 refers to nothing. The constraint is deferred, which lets
        // the insert of the poison contact succeed and moves the failure to the commit.
        ASSERT_TRUE(CClientDBManager::Execute("CREATE TRIGGER Poison AFTER INSERT ON TCContact WHEN NEW.SName = 'poison' "
                                              "BEGIN INSERT INTO Child VALUES (42); END;"));
    }
    const std::vector<uint32_t> keep = {1, 3, 4};
    // Contact 2 is not kept, so the reply holds a change, two additions and a deletion, and a
    // rollback has to take back each of these kinds.
    Deliver(135, ListBody({Contact(1, "a-new"), Contact(3, "c-added"), Contact(4, "poison")}, &keep));

    const std::vector<ContactInfo_s> contacts = AllContacts();
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].SName, QStringLiteral("a-old"));
    EXPECT_EQ(contacts[1].SName, QStringLiteral("b-old"));
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    // The trigger's row was written in the same transaction as the contacts, so it must have gone
    // with them.
    EXPECT_EQ(CClientDBManager::ExecScalar("SELECT COUNT(*) FROM Child;"), 0);
}

TEST_F(ListSyncTest, APublicContactThatGoesTakesNoPrivateContactWithIt)
{
    // A private contact is stored with the public key -1; a public one of that key must go alone.
    AddPublicContact(-1, "a-public");
    ContactInfo_s own;
    own.Private = 1;
    own.SName = QStringLiteral("b-mine");
    ASSERT_GT(CDBContact::AddContact(own), 0);
    // No id is kept, so the public contact goes whatever its key; only the Private field then
    // tells the two rows with key -1 apart.
    const std::vector<uint32_t> keep;
    Deliver(135, ListBody({}, &keep));
    const std::vector<ContactInfo_s> contacts = AllContacts();
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].SName, QStringLiteral("b-mine"));
}

TEST_F(ListSyncTest, StatusOneShowsTheListsWarningAndChangesNothing)
{
    AddPublicContact(1, "a");
    struct Case {
        uint8_t opcode;
        const char* text;
        // Whether the failed list still sends the main view its reload message: five of these
        // lists do and five do not, although no row has changed.
        bool reloads;
    };
    const Case cases[] = {
        {135, "读取公共联系人信息失败", true}, {136, "读取内部用户信息失败", true}, {137, "读取图章信息失败", true},
        {182, "读取图章信息失败", true},       {183, "读取图章信息失败", true},       {138, "读取组织信息失败", false},
        {151, "读取黑名单信息失败", false},    {152, "读取国内区号信息失败", false},  {153, "读取国际区号信息失败", false},
        {190, "读取内部属性信息失败", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.opcode));
        boxes.clear();
        const int before = reloads;
        // What follows the status byte would delete every row if it were read.
        Bytes body{1};
        // Read as a list, these eight zeros would be an entry count of 0 and a kept count of 0,
        // which is a valid empty list that keeps nothing.
        TestFaxServer::PutBytes(body, {0, 0, 0, 0, 0, 0, 0, 0});
        Deliver(c.opcode, body);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONWARNING);
        // The counter runs on over the cases, so the difference from before the delivery is
        // compared.
        EXPECT_EQ(reloads - before, c.reloads ? 1 : 0);
    }
    EXPECT_EQ(AllContacts().size(), 1u);
}

TEST_F(ListSyncTest, AReplyCutShortOrDamagedChangesNothing)
{
    AddPublicContact(1, "a-old");
    AddPublicContact(2, "b-old");
    const std::vector<uint32_t> keep = {3};
    const Bytes whole = ListBody({Contact(1, "a-new"), Contact(3, "c")}, &keep);
    Bytes damaged = whole;
    // Byte 18: 5 for status and count, 2 that open the entry, 10 for its first tag and 1 to step
    // from the start of the second tag to its kind.
    damaged[5 + 2 + 10 + 1] = 7; // the kind of the second tag of the first entry

    // The count promises 0x7FFFFFFF entries but one follows. The reply must be refused for running
    // out of bytes, and the one good entry must not be stored.
    Bytes hugeCount{0};
    TestFaxServer::PutUInt32(hugeCount, 0x7FFFFFFF);
    TestFaxServer::PutBytes(hugeCount, Contact(1, "a-new"));
    // Built without a tail, then given one by hand: 0xFFFFFFFF ids are announced and a single one
    // follows.
    Bytes hugeKept = ListBody({Contact(1, "a-new")});
    TestFaxServer::PutUInt32(hugeKept, 0xFFFFFFFF);
    TestFaxServer::PutUInt32(hugeKept, 1);

    // The first case loses half of the last four-byte id. The second has whole entries and merely
    // lacks the tail, which this list requires. The third ends at 20 bytes, just behind the kind
    // of the second tag; the fourth has one byte of a four-byte count.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"cut in the kept ids", Bytes(whole.begin(), whole.end() - 2)},
        {"no kept count", ListBody({Contact(1, "a-new"), Contact(3, "c")})},
        {"cut in an entry", Bytes(whole.begin(), whole.begin() + 20)},
        {"no count", Bytes{0, 2}},
        {"damaged tag", damaged},
        {"count far above the entries", hugeCount},
        {"kept count far above the ids", hugeKept},
    };
    // The cases share one database, so both rows are checked after each reply and the case that
    // changed them is named. A partly applied reply would show as a-new or as a missing b-old.
    for (const auto& c : cases) {
        Deliver(135, c.second);
        const std::vector<ContactInfo_s> contacts = AllContacts();
        ASSERT_EQ(contacts.size(), 2u) << c.first;
        EXPECT_EQ(contacts[0].SName, QStringLiteral("a-old")) << c.first;
        EXPECT_EQ(contacts[1].SName, QStringLiteral("b-old")) << c.first;
    }
    // Unlike a reply with status 1, a damaged one brings up no warning.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ListSyncTest, ListsWithoutKeptIdsAddAndChangeRows)
{
    UserInfo_s other;
    other.SUserID = 900;
    other.LoginID = QStringLiteral("other");
    ASSERT_TRUE(CDBUser::AddLocalUser(other));
    // User 900 is in the table and is changed; 901 is not and is added. With no kept ids in the
    // body, nothing is deleted.
    Deliver(136, ListBody({TestTagRecord().Int(48, 900).Text(49, "other").Text(51, "Renamed").Encode(),
                           TestTagRecord().Int(48, 901).Text(49, "new").Encode()}));
    UserInfo_s user;
    ASSERT_TRUE(CDBUser::GetLocalUser(900, user));
    EXPECT_EQ(user.SUserName, QStringLiteral("Renamed"));
    ASSERT_TRUE(CDBUser::GetLocalUser(901, user));
    EXPECT_EQ(reloads, 1);

    OrgInf_s org;
    org.OrgID = 10;
    org.OrgName = QStringLiteral("old");
    ASSERT_TRUE(CDBOrg::AddOrg(org));
    Deliver(138, ListBody({TestTagRecord().Int(128, 10).Text(130, "Sales").Encode(),
                           TestTagRecord().Int(128, 11).Text(129, "1.11").Text(130, "Sales east").Encode()}));
    std::vector<OrgInf_s> orgs;
    CDBOrg::GetOrgs(orgs);
    ASSERT_EQ(orgs.size(), 2u);
    ASSERT_TRUE(CDBOrg::GetOrg(10, org));
    EXPECT_EQ(org.OrgName, QStringLiteral("Sales"));
    ASSERT_TRUE(CDBOrg::GetOrg(11, org));
    EXPECT_EQ(org.OrgTree, QStringLiteral("1.11"));

    Deliver(152, ListBody({TestTagRecord().Int(192, 1).Text(193, "010").Text(194, "Beijing").Encode()}));
    InternalCode_s internal;
    ASSERT_TRUE(CDBInternalCode::GetInternalCode(1, internal));
    EXPECT_EQ(internal.Code, QStringLiteral("010"));
    // The same key again, now without tag 194. The entry replaces the row as a whole instead of
    // being merged into it, so fields it leaves out end up empty.
    Deliver(152, ListBody({TestTagRecord().Int(192, 1).Text(193, "020").Encode()}));
    ASSERT_TRUE(CDBInternalCode::GetInternalCode(1, internal));
    EXPECT_EQ(internal.Code, QStringLiteral("020"));
    EXPECT_EQ(internal.Province, QString()); // a changed row takes the entry as it is

    Deliver(153, ListBody({TestTagRecord().Int(208, 7).Text(209, "0044").Encode()}));
    InternationalCode_s international;
    ASSERT_TRUE(CDBInternationalCode::GetInternationalCode(7, international));
    EXPECT_EQ(international.Code, QStringLiteral("0044"));

    // The table may hold rows of its own already, so the growth by one is checked below and not
    // the size itself.
    std::vector<Property_s> before;
    CDBProp::GetPropAll(before);
    // The value is sent as 64 bits, all set, and must arrive in Sort as -1.
    Deliver(190, ListBody({TestTagRecord().Int(1, 501).Int(2, 0).Text(4, "Region").Int(6, 0xFFFFFFFFFFFFFFFFull).Encode()}));
    Property_s prop;
    ASSERT_TRUE(CDBProp::GetPropByInc(501, prop));
    EXPECT_EQ(prop.SName, QStringLiteral("Region"));
    EXPECT_EQ(prop.Sort, -1);
    std::vector<Property_s> after;
    CDBProp::GetPropAll(after);
    EXPECT_EQ(after.size(), before.size() + 1);
    // Still the one reload of the user list: the replies 138, 152, 153 and 190 sent none.
    EXPECT_EQ(reloads, 1);
}

TEST_F(ListSyncTest, TwoEntriesWithTheSameNewKeyAreBothAddedWhereTheTableAllows)
{
    // The snapshot is taken before the first entry, so the second does not see the first.
    const std::vector<uint32_t> keep = {7};
    // Both entries count as new, and the contact table accepts a public id twice, so two rows come
    // of it.
    Deliver(135, ListBody({Contact(7, "a"), Contact(7, "b")}, &keep));
    const std::vector<ContactInfo_s> contacts = AllContacts();
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[1].SName, QStringLiteral("b"));

    // A table that holds a key once refuses the second; the entries around it are stored.
    Deliver(152, ListBody({TestTagRecord().Int(192, 3).Text(193, "a").Encode(),
                           TestTagRecord().Int(192, 3).Text(193, "b").Encode(),
                           TestTagRecord().Int(192, 4).Text(193, "c").Encode()}));
    std::vector<InternalCode_s> codes;
    CDBInternalCode::GetInternalCodes(codes);
    // A refused entry costs only itself: the second entry with key 3 is left out, while the one
    // before it and the one after it stay. A failing commit, by contrast, undoes the whole reply.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].Code, QStringLiteral("a"));
    EXPECT_EQ(codes[1].Code, QStringLiteral("c"));
}

TEST_F(ListSyncTest, BlockedNumbersNotKeptAreDeleted)
{
    for (int id : {1, 2}) {
        BlackInf_s black;
        black.BlackID = id;
        // Gives 5551 and 5552. The reply then changes number 1 to 5550 and drops 2 by not keeping
        // it.
        black.BlackNum = QStringLiteral("555%1").arg(id);
        ASSERT_TRUE(CDBBlack::AddBlackList(black));
    }
    const std::vector<uint32_t> keep = {1};
    Deliver(151, ListBody({TestTagRecord().Int(176, 1).Text(177, "5550").Encode()}, &keep));
    std::vector<BlackInf_s> blacks;
    CDBBlack::GetBlackLists(blacks);
    ASSERT_EQ(blacks.size(), 1u);
    EXPECT_EQ(blacks[0].BlackNum, QStringLiteral("5550"));

    const std::vector<uint32_t> none;
    Deliver(151, ListBody({}, &none));
    // The vector still holds the row read before, so finding it empty also shows that
    // GetBlackLists replaces its contents.
    CDBBlack::GetBlackLists(blacks);
    EXPECT_TRUE(blacks.empty());
    EXPECT_EQ(reloads, 0);
}

TEST_F(ListSyncTest, SealFilesAreClaimedByHashAndNothingIsWrittenOutsideTheFolder)
{
    // Badge 9 is missing from the kept ids below, so it has to go when the list arrives.
    BadgeList_s old;
    old.BadgeID = 9;
    ASSERT_TRUE(CDBBadge::AddBadge(old));
    const QString shared = RegisterPartFile(0xA1, "seal picture");
    const QString hostile = RegisterPartFile(0xB2, "hostile");

    // In this list the 16 bytes of the hash come first and the tag record follows; the hash names
    // the file, and tag 114 the name it is to be stored under.
    const auto seal = [](uint8_t hash, uint32_t id, const std::string& path) {
        Bytes entry = Hash(hash);
        TestFaxServer::PutBytes(entry, TestTagRecord().Int(112, id).Text(113, "seal").Text(114, path).Encode());
        return entry;
    };
    const std::vector<uint32_t> keep = {1, 2, 3, 4, 5};
    // Two entries share one file, two name a path that leaves the badge folder or goes below it,
    // and the last has a hash for which no file was received. All five ids are kept.
    Deliver(137, ListBody({seal(0xA1, 1, "one.png"), seal(0xA1, 2, "two.png"), seal(0xB2, 3, "../../evil.png"),
                           seal(0xB2, 4, "sub/evil.png"), seal(0xC3, 5, "none.png")},
                          &keep));

    const QString badges = GetUserBadgesDir(CServer::GetUserInfo());
    EXPECT_EQ(ReadFile(badges + QStringLiteral("one.png")), QByteArray("seal picture"));
    EXPECT_EQ(ReadFile(badges + QStringLiteral("two.png")), QByteArray("seal picture"));
    EXPECT_FALSE(QFile::exists(badges + QStringLiteral("none.png")));
    // The paths with folders in them are looked for above the user folder, in it and below the
    // badge folder; the count of two files then rules out a copy under another name in the badge
    // folder itself.
    EXPECT_FALSE(QFile::exists(UserDir() + QStringLiteral("../evil.png")));
    EXPECT_FALSE(QFile::exists(UserDir() + QStringLiteral("evil.png")));
    EXPECT_FALSE(QFile::exists(badges + QStringLiteral("sub/evil.png")));
    EXPECT_EQ(QDir(badges).entryList(QDir::Files).size(), 2);
    // The shared file was copied twice and is gone; the one no entry could use stays where it was.
    EXPECT_FALSE(QFile::exists(shared));
    // The file stays on disk, yet the list of received files is empty: the reply ends the wait for
    // it even though no entry could use it.
    EXPECT_TRUE(QFile::exists(hostile));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());

    std::vector<BadgeList_s> badgesStored;
    CDBBadge::GetBadges(badgesStored);
    ASSERT_EQ(badgesStored.size(), 5u); // 9 is not kept; the others are stored, with or without a file
    BadgeList_s one;
    ASSERT_TRUE(CDBBadge::GetBadge(1, one));
    EXPECT_EQ(one.Path, QStringLiteral("one.png"));
    EXPECT_EQ(reloads, 1);

    const std::vector<uint32_t> none;
    Deliver(137, ListBody({}, &none));
    CDBBadge::GetBadges(badgesStored);
    EXPECT_TRUE(badgesStored.empty());
}

// A seal picture the full disk refused is the list's loss, told with the list: once the list has
// named it, nothing is left that 退出 could take for a fax the server counted as delivered.
TEST_F(ListSyncTest, AListFileTheDiskRefusedIsNoFaxLeftArriving)
{
    COPFaxFile::LostFile lost;
    // The same 16 bytes as Hash(0xD4), which the entry below carries; the match is what ties the
    // loss to the list.
    std::memset(lost.hash, 0xD4, 16);
    lost.reason = QStringLiteral("No space left on device");
    {
        // A std::mutex cannot be locked twice by one thread, so the lock ends with this block,
        // before calls into COPFaxFile that may need it.
        std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
        COPFaxFile::m_arrLostFiles.push_back(lost);
    }
    // The starting point: until an entry names it, the lost file counts as a fax cut off. Without
    // this check the last line could pass for nothing.
    ASSERT_TRUE(COPFaxFile::ReceptionCutOff());

    Bytes entry = Hash(0xD4);
    TestFaxServer::PutBytes(entry, TestTagRecord().Int(112, 7).Text(113, "seal").Text(114, "lost.png").Encode());
    const std::vector<uint32_t> keep = {7};
    Deliver(137, ListBody({entry}, &keep));

    BadgeList_s stored;
    // The row is stored although its picture is lost; only the file is missing.
    ASSERT_TRUE(CDBBadge::GetBadge(7, stored));
    EXPECT_FALSE(QFile::exists(GetUserBadgesDir(CServer::GetUserInfo()) + QStringLiteral("lost.png")));
    EXPECT_FALSE(COPFaxFile::ReceptionCutOff());
}

// A file that begins to arrive while the answer to a list is awaited is that answer's: half
// received at the end of reception it is no fax cut off, until the answer has come; a file after
// it, or one that comes while only other answers are awaited, is a fax's.
TEST_F(ListSyncTest, AFileInTheAnswerToAListIsNoFaxCutOffAndOneAfterTheAnswerIs)
{
    struct Case {
        const char* name;
        std::function<void()> request;
        uint8_t answer;   // 0: the request awaits no list
        Bytes answerBody;
    };
    const std::vector<uint32_t> none;
    const Case cases[] = {
        {"seals", &COPBadge::SendBadge, 137, ListBody({}, &none)},
        {"templates", &COPFooter::SendFooter, 182, ListBody({}, &none)},
        {"cover pages", &COPCover::SendCover, 183, ListBody({}, &none)},
        {"an advertisement", [] { COPFlashFile::FetchFlash(5); }, 149, Hash(0x77)},
        {"received faxes", &COPReceiveFax::SendReceiveReq, 0, {}},
    };
    // Moves on with each file, so the bytes and their hash differ and the second half file of a
    // case is a new file, not more of the first.
    uint8_t seed = 0x40;
    // The header and the first half of a file, as the server sends them.
    const auto halfAFile = [&] {
        Bytes bytes(4000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(seed + i * 13);
        ++seed;
        const Bytes hash = TestFaxFiles::Md5(bytes);
        // The header announces 4,000 bytes and one part brings 2,000 of them from offset 0, so the
        // file stays in m_arrFaxFile as unfinished.
        Deliver(132, TestFaxFiles::HeaderBody(hash, uint32_t(bytes.size()), "tif"));
        Deliver(132, TestFaxFiles::PartBody(hash, false, 0, Bytes(bytes.begin(), bytes.begin() + 2000)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.request();
        halfAFile();
        ASSERT_EQ(COPFaxFile::m_arrFaxFile.size(), 1u);
        // With a list awaited the half file belongs to its answer. The request for received faxes
        // awaits no list, so there the same half file is a fax cut off.
        EXPECT_EQ(COPFaxFile::ReceptionCutOff(), c.answer == 0);
        if (c.answer != 0) {
            Deliver(c.answer, c.answerBody);
            // The first file is still unfinished here. What it belongs to was settled when it
            // began to arrive, so the answer's coming does not turn it into a fax.
            EXPECT_FALSE(COPFaxFile::ReceptionCutOff()) << "the answer's file stays its own";
            halfAFile();
            EXPECT_TRUE(COPFaxFile::ReceptionCutOff()) << "a file after the answer";
        }
        // The lists are static and outlive the case; the next one expects to find exactly one
        // file.
        COPFaxFile::FreeFaxFile();
    }

    // The answers of a connection that ended never come: on the next one nothing is awaited.
    COPBadge::SendBadge();
    server.CloseClient();
    // Waits until both sides see the new connection, for 10 seconds at most. If the unanswered
    // badge request were carried over, the half file sent next would be taken for part of its
    // answer.
    ASSERT_TRUE(PumpUntil([this] { return IsConnected() == 1 && server.IsClientConnected(); }, 10000));
    halfAFile();
    EXPECT_TRUE(COPFaxFile::ReceptionCutOff());
}

// A file the disk refuses on its way is lost under the answer it began in: one of a list answer
// awaited is no fax cut off, one while no list answer is awaited is; refused at its header or as
// it is stored whole.
TEST_F(ListSyncTest, AFileLostInTheAnswerToAListIsNoFaxCutOff)
{
    struct Moment {
        const char* name;
        uint64_t limit;   // the largest file the process may write meanwhile
        bool whole;       // all of the file arrives
    };
    // The file's 4,000 bytes cannot be reserved below their size; a whole fax file is enciphered
    // into twice its size.
    const Moment moments[] = {{"at its header", 1000, false}, {"stored whole", 6000, true}};
    uint8_t seed = 0x60;
    for (const Moment& moment : moments)
        for (const bool listAwaited : {true, false}) {
            SCOPED_TRACE(std::string(moment.name) + (listAwaited ? ", the seals awaited" : ", no list awaited"));
            if (listAwaited)
                COPBadge::SendBadge();
            Bytes bytes(4000);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t(seed + i * 7);
            ++seed;
            const Bytes hash = TestFaxFiles::Md5(bytes);
            {
                FileSizeLimit limit(moment.limit);
                // Where the limit does not take hold the file would simply be stored, and the
                // checks below would fail for a reason that has nothing to do with lost files.
                ASSERT_TRUE(limit.Active());
                Deliver(132, TestFaxFiles::HeaderBody(hash, uint32_t(bytes.size()), "tif"));
                if (moment.whole)
                    Deliver(132, TestFaxFiles::PartBody(hash, true, 0, bytes));
            }
            ASSERT_TRUE(COPFaxFile::m_arrFaxFile.empty());
            // The refused file has moved from the arriving files to the lost ones, at either
            // moment.
            ASSERT_EQ(COPFaxFile::m_arrLostFiles.size(), 1u);
            EXPECT_EQ(COPFaxFile::ReceptionCutOff(), !listAwaited);
            // The next turn counts on an empty lost list and on no list being awaited, although
            // the badge request of this turn got no answer.
            COPFaxFile::FreeFaxFile();
        }
}

TEST_F(ListSyncTest, TemplatesAndCoverPagesKeepOnlyWhatTheServerLists)
{
    for (int id : {1, 2}) {
        FooterListInf_s footer;
        footer.FooterID = id;
        // The two rows differ in type, to show that neither type is spared when its id is not
        // kept.
        footer.Type = id == 2 ? QStringLiteral("2") : QStringLiteral("1");
        ASSERT_TRUE(CDBFooter::AddFooter(footer));
        CoverListInf_s cover;
        cover.CoverID = id;
        cover.Type = footer.Type;
        ASSERT_TRUE(CDBCover::AddCover(cover));
    }
    RegisterPartFile(0x11, "footer");
    Bytes footer = Hash(0x11);
    TestTagRecord().Int(234, 1).Text(235, "F").Text(237, "f.tif").Text(238, "1").AppendTo(footer);
    const std::vector<uint32_t> keep = {1};
    Deliver(182, ListBody({footer}, &keep));
    std::vector<FooterListInf_s> footers;
    CDBFooter::GetFooters(footers, QUERY_ALL);
    ASSERT_EQ(footers.size(), 1u); // the private template 2 is not listed: it goes
    EXPECT_EQ(footers[0].FooterName, QStringLiteral("F"));
    EXPECT_EQ(ReadFile(GetUserFootersDir(CServer::GetUserInfo()) + QStringLiteral("f.tif")), QByteArray("footer"));

    RegisterPartFile(0x22, "cover");
    Bytes cover = Hash(0x22);
    TestTagRecord().Int(224, 3).Text(225, "C").Text(227, "c.tif").Text(228, "1").AppendTo(cover);
    // Neither stored cover is kept and 3 is new, so the table is exchanged completely in one
    // reply.
    const std::vector<uint32_t> keepCovers = {3};
    Deliver(183, ListBody({cover}, &keepCovers));
    std::vector<CoverListInf_s> covers;
    CDBCover::GetCovers(covers, QUERY_ALL);
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0].CoverID, 3);
    EXPECT_EQ(ReadFile(GetUserCoversDir(CServer::GetUserInfo()) + QStringLiteral("c.tif")), QByteArray("cover"));
    // One reload for the templates and one for the cover pages.
    EXPECT_EQ(reloads, 2);
}

TEST_F(ListSyncTest, MarkersOfTheServerAreKeptWithThePreferences)
{
    Bytes marker;
    TestFaxServer::PutString(marker, "2026-12-14 18:00:00#42");
    Deliver(139, marker);
    EXPECT_EQ(CServer::m_UsrPref.strDBSyncData, QStringLiteral("2026-12-14 18:00:00#42"));
    // The same bytes under another opcode go to another preference, and the one set before is not
    // touched by the check.
    Deliver(192, marker);
    EXPECT_EQ(CServer::m_UsrPref.strFaxHallUpdate, QStringLiteral("2026-12-14 18:00:00#42"));
    // Two zero bytes read as an empty string, which replaces the stored marker instead of being
    // ignored.
    Deliver(139, Bytes{0, 0});
    EXPECT_EQ(CServer::m_UsrPref.strDBSyncData, QString());
}

TEST_F(ListSyncTest, AReplacedFaxPictureReplacesEveryStoredCopy)
{
    const QString folder = GetReceiveFilePath(CServer::GetUserInfo(), true);
    for (const char* name : {"a.tif", "b.tif"}) {
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old picture");
        file.close();
        Record_s rec;
        // Both records carry fax id 77 but have a StorePath of their own; the reply names only the
        // id, so both files must be found through the table.
        rec.FaxID = 77;
        rec.Type = QStringLiteral("01");
        rec.FolderID = 4;
        rec.StorePath = folder + QLatin1String(name);
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }
    const QString received = RegisterPartFile(0x5A, "new picture");
    Bytes body;
    // The body is the fax id in four bytes followed by the hash of the new picture.
    TestFaxServer::PutUInt32(body, 77);
    TestFaxServer::PutBytes(body, Hash(0x5A));
    Deliver(173, body);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("a.tif")), QByteArray("new picture"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("b.tif")), QByteArray("new picture"));
    // The received file remains on disk with its content, unlike a seal picture, which is gone
    // once copied; only its place among the received files is given up.
    EXPECT_EQ(ReadFile(received), QByteArray("new picture"));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());

    // No part file of that hash: nothing changes.
    TestFaxServer::PutUInt32(body, 0);
    // The body is reused with four more bytes at its end. Its hash is the same as before, but the
    // first reply used up the registration, so there is no picture to take.
    Deliver(173, body);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("a.tif")), QByteArray("new picture"));
}
