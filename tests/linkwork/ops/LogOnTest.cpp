/*
 * Exercises the log-on exchange against a local test server: the request (129), the reply (130)
 * and the synchronisation requests an accepted reply sets off. A test either calls LogIn or pushes
 * a reply built with UserRecord and LogOnReply, pumps until the library has handled it, then
 * checks CServer, the local database and the frames the server recorded. LogIn opens the user's
 * database itself, so tests that push a reply directly call OpenUserDB first. The log-on state is
 * static in CServer and a reply is ignored while a user is logged on, so a second log-on within
 * one test needs ResetState.
 */
#include "OnlineFixture.h"

#include "../common/LocaleGuard.h"

#include "CClientSocket.h"
#include "CDBContact.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COPSTime.h"
#include "FullDisk.h"

namespace {

using LogOnTest = OnlineFixture;

// The order is part of the check. The first 186 follows the reported result, because the fixture
// registers a callback; the rest is the synchronisation, which ends with a 186 of its own. 135,
// 136, 182 and 183 go only to a user whose permissions allow those lists.
const std::vector<uint8_t> kAfterLogOnAllPermitted = {186, 135, 136, 182, 183, 190, 188, 137, 139, 189, 185, 160, 165, 186};

// A synchronisation request that carries the marker holds nothing else, so its expected body is
// that one encoded string.
Bytes SyncBody(const std::string& text)
{
    Bytes body;
    TestFaxServer::PutString(body, text);
    return body;
}

// Fills the lists the log-on looks at when it decides whether the stored marker may still be sent.
// The ids start at 900 so that they do not meet the users the tests log on (41 to 50). A failed
// ASSERT here leaves only this helper; the calling test goes on.
void StoreLocalLists(bool publicContact, int users, int categories)
{
    if (publicContact) {
        ContactInfo_s contact;
        contact.PublicContactID = 5;
        contact.SName = QStringLiteral("public");
        ASSERT_GT(CDBContact::AddContact(contact), 0);
    }
    for (int i = 0; i < users; ++i) {
        UserInfo_s user;
        user.SUserID = 900 + i;
        user.LoginID = QStringLiteral("other%1").arg(i);
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }
    // The count is a total, not an addition: categories already in the database are counted first.
    // With one stored and two wanted, the loop runs for i = 1 only and adds IncID 701; with zero
    // wanted it adds nothing.
    std::vector<Property_s> stored;
    CDBProp::GetPropSyllabi(stored);
    for (int i = int(stored.size()); i < categories; ++i) {
        Property_s category;
        category.IncID = 700 + i;
        category.Belong = 0;
        category.SName = QStringLiteral("category%1").arg(i);
        ASSERT_TRUE(CDBProp::AddProp(category));
    }
}

} // namespace

// The server never answers here, so the 1 from LogIn says only that the request was accepted for
// sending, not that the user is logged on.
TEST_F(LogOnTest, LogInSendsTheRequestBodyByteExact)
{
    EXPECT_EQ(LogIn(u"LogOnTest.alice", u"secret"), 1);
    ASSERT_EQ(WaitOpcodes(1), std::vector<uint8_t>{129});
    const Bytes body = BodyOf(129);

    // Written out by hand: version tag, count 1, user, digest, ports, count 3, domain tags.
    Bytes expected = {1, 1, 0x00, 0x00, 0x07, 0x03, 0, 0, 0, 0, 1, 0};
    TestFaxServer::PutString(expected, "LogOnTest.alice");
    TestFaxServer::PutString(expected, "5eb65d433a752f20d1da4eb86c784c8a"); // MD5 of "secret"
    TestFaxServer::PutBytes(expected, {0, 0, 0, 0, 3, 0});
    // A tag is its id, its kind and its value: kind 1 has an eight-byte little-endian number, kind
    // 2 a four-byte length and the text. So 252, 2, 1, 0, 0, 0, ' ' is tag 252 with a text of one
    // space.
    TestFaxServer::PutBytes(expected, {251, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    TestFaxServer::PutBytes(expected, {252, 2, 1, 0, 0, 0, ' '});
    TestFaxServer::PutBytes(expected, {253, 2, 1, 0, 0, 0, ' '});
    EXPECT_EQ(body, expected);

    // And as the server's decoder reads it.
    TestWireReader in(body);
    const TestTagRecord::Tag version = in.Tag();
    EXPECT_EQ(version.id, 1);
    EXPECT_EQ(version.kind, 1);
    EXPECT_EQ(version.value, 0x03070000u);
    EXPECT_EQ(in.U16(), 1);
    EXPECT_EQ(in.String(), "LogOnTest.alice");
    EXPECT_EQ(in.String(), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_EQ(in.U16(), 0);
    EXPECT_EQ(in.U16(), 0);
    EXPECT_EQ(in.U16(), 3);
    const TestTagRecord::Tag mode = in.Tag();
    const TestTagRecord::Tag domain = in.Tag();
    const TestTagRecord::Tag plain = in.Tag();
    EXPECT_EQ(mode.id, 251);
    EXPECT_EQ(mode.value, 0u);
    EXPECT_EQ(domain.id, 252);
    EXPECT_EQ(domain.text, " ");
    EXPECT_EQ(plain.id, 253);
    EXPECT_EQ(plain.text, " ");
    EXPECT_TRUE(in.Ok());
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(LogOnTest, LogInRefusesWhatCannotBeSentAndWhileNotConnected)
{
    {
        // Under the "C" locale the wire code page has no Chinese characters. The guard is confined
        // to this block so that the refusals after it do not depend on the locale.
        const LocaleGuard western("C");
        // The digest of a password the wire code page cannot hold would be the digest of some
        // other text: the log-on is refused with a message instead.
        EXPECT_EQ(LogIn(u"LogOnTest.bob", u"密码"), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].text.isEmpty());
        EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(LogIn(u"LogOnTest.用户", u"secret"), 0);
        // The boxes add up over the test, so two means that the log-on id brought one message of
        // its own after the password's.
        EXPECT_EQ(boxes.size(), 2u);
    }
    // A log-on id that cannot name a user folder opens no database and sends nothing.
    EXPECT_EQ(LogIn(u"../escape", u"secret"), 0);
    EXPECT_EQ(LogIn(nullptr, u"secret"), 0);

    // This id is a valid one, so the refusal that follows can come only from the closed
    // connection.
    CloseConnect();
    EXPECT_EQ(LogIn(u"LogOnTest.carol", u"secret"), 0);
    // Frames arrive asynchronously, so their absence means something only after a stray one had
    // time to come. Nothing was cleared since SetUp, so the zero covers every LogIn call above.
    PumpFor(100);
    EXPECT_EQ(server.FrameCount(), 0u);
}

TEST_F(LogOnTest, EachResultGivesItsLocalCodeAndOnlySuccessLogsOn)
{
    OpenUserDB();
    std::vector<int> codes;
    // Other notifications pass through the same callback with other data, so the code is checked
    // before the pointer is read as a LOGIN_CODE.
    onMsg = [&codes](int code, const void* data) {
        if (code == LW_NOTIFY_LOGIN)
            codes.push_back(*static_cast<const LOGIN_CODE*>(data));
    };
    struct Case {
        uint8_t result;
        int code;
        bool loggedOn;
    };
    // Server result, local code, logged on. The numbers do not map by a formula: 4 becomes 3 while
    // 14 becomes 4, and 0, 18 and 1 are all successes with code 0.
    const Case cases[] = {{2, 1, false}, {3, 2, false}, {4, 3, false}, {14, 4, false}, {15, 5, false},
                          {16, 6, false}, {0, 0, true}, {18, 0, true}, {1, 0, true}};
    const TestTagRecord user = UserRecord(41, "LogOnTest.dave", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        EXPECT_EQ(CClientSocket::ErrToLocal(c.result), c.code);
        CServer::m_bLogin = false;
        const size_t before = codes.size();
        // The user record goes with the successes only; without it a success would be reported as
        // LOGIN_BADREPLY.
        server.SendFrame(130, LogOnReply(c.result, c.code == 0 ? &user : nullptr));
        ASSERT_TRUE(PumpUntil([&] { return codes.size() == before + 1; }));
        EXPECT_EQ(codes.back(), c.code);
        EXPECT_EQ(CServer::m_bLogin, c.loggedOn);
        EXPECT_EQ(CServer::IsOffline(), !c.loggedOn);
        // After a success the next reply would be ignored, and the wait for one more code would
        // run out.
        ResetState();
    }
}

TEST_F(LogOnTest, ASuccessWithoutAWholeUserRecordIsARefusal)
{
    OpenUserDB();
    std::vector<int> codes;
    onMsg = [&codes](int code, const void* data) {
        if (code == LW_NOTIFY_LOGIN)
            codes.push_back(*static_cast<const LOGIN_CODE*>(data));
    };
    Bytes cut = LogOnReply(0, nullptr);
    TestTagRecord(UserRecord(42, "LogOnTest.eve", "1")).Count(9).AppendTo(cut); // 5 of 9 tags
    Bytes empty = LogOnReply(0, nullptr);
    TestTagRecord().AppendTo(empty);
    TestFaxServer::PutUInt32(empty, 7);
    // In order: the four version bytes with no result byte, a success that ends right after its
    // result, a record that announces more tags than it has, and a record without tags followed by
    // a server version. None of them logs on, so the loop needs no reset.
    const Bytes replies[] = {Bytes{0, 0, 7, 3}, LogOnReply(0, nullptr), cut, empty};
    for (const Bytes& reply : replies) {
        const size_t before = codes.size();
        server.SendFrame(130, reply);
        ASSERT_TRUE(PumpUntil([&] { return codes.size() == before + 1; }));
        EXPECT_EQ(codes.back(), LOGIN_BADREPLY);
        EXPECT_FALSE(CServer::m_bLogin);
        EXPECT_EQ(CServer::GetUserInfo().SUserID, 0);
    }
    // Only the configuration request that goes with every reported result left.
    PumpFor(100);
    // One 186 for each of the four replies; a synchronisation begun on any of them would show as
    // further opcodes.
    EXPECT_EQ(server.Opcodes(), std::vector<uint8_t>(4, 186));
}

TEST_F(LogOnTest, ASuccessStoresTheUserAndSendsTheSynchronisationInOrder)
{
    OpenUserDB();
    StoreLocalLists(true, 2, 2);
    // Set before the reply is sent, since the synchronisation starts as the reply is handled and
    // takes the marker from here.
    CServer::m_UsrPref.strDBSyncData = QStringLiteral("M1");
    const TestTagRecord user = UserRecord(43, "LogOnTest.frank", "23|24|25|26|1", "feedfacefeedfacefeedfacefeedface");
    server.SendFrame(130, LogOnReply(0, &user, 0x0307));
    EXPECT_EQ(WaitOpcodes(kAfterLogOnAllPermitted.size()), kAfterLogOnAllPermitted);

    EXPECT_TRUE(CServer::m_bLogin);
    EXPECT_FALSE(CServer::IsOffline());
    EXPECT_EQ(CServer::m_nServerVer, 0x0307u);
    const UserInfo_s logged = CServer::GetUserInfo();
    EXPECT_EQ(logged.SUserID, 43);
    EXPECT_EQ(logged.LoginID, QStringLiteral("LogOnTest.frank"));
    // The digest comes from the server's record, as no password was entered in this test. It is
    // what a later automatic log-on sends.
    EXPECT_EQ(logged.SPassWord, QStringLiteral("feedfacefeedfacefeedfacefeedface"));
    EXPECT_TRUE(CServer::Permission.EnablePublicContact());
    EXPECT_TRUE(CServer::Permission.EnableSendFax());
    EXPECT_FALSE(CServer::Permission.EnableAudit());
    UserInfo_s stored;
    ASSERT_TRUE(CDBUser::GetLocalUser(43, stored));
    EXPECT_EQ(stored.SUserName, QStringLiteral("Name LogOnTest.frank"));

    // Every list was held locally: the marker goes with each request that carries one.
    for (uint8_t opcode : {135, 136, 190, 139})
        EXPECT_EQ(BodyOf(opcode), SyncBody("M1")) << int(opcode);
    EXPECT_EQ(BodyOf(137), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(BodyOf(182), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(BodyOf(183), (Bytes{0, 0, 0, 0}));
    // The user's id as four little-endian bytes: 43 gives 43, 0, 0, 0.
    EXPECT_EQ(BodyOf(185), (Bytes{43, 0, 0, 0}));
    // BodyOf also gives an empty body for an opcode that never came, so it is the comparison of
    // the whole opcode list above that proves these frames were sent. Of the two 186 frames it
    // looks at the first.
    for (uint8_t opcode : {188, 189, 160, 165, 186})
        EXPECT_EQ(BodyOf(opcode), Bytes{}) << int(opcode);

    // Stored as well: a second success for the same user changes the stored row.
    ResetState();
    server.ClearReceived();
    const TestTagRecord renamed = TestTagRecord(user).Text(51, "Renamed");
    server.SendFrame(130, LogOnReply(0, &renamed));
    // Used as a wait only: once the whole synchronisation has arrived, the reply has been handled
    // and the row written.
    WaitOpcodes(kAfterLogOnAllPermitted.size());
    ASSERT_TRUE(CDBUser::GetLocalUser(43, stored));
    EXPECT_EQ(stored.SUserName, QStringLiteral("Renamed"));
}

// Only the public contact differs from the test before. That one missing list empties the marker
// ahead of 135, the first request to carry it, and 136, 190 and 139 then go out empty too,
// although users and categories are held.
TEST_F(LogOnTest, AnEmptiedMarkerTravelsWithEveryLaterRequest)
{
    OpenUserDB();
    StoreLocalLists(false, 2, 2); // no public contact
    CServer::m_UsrPref.strDBSyncData = QStringLiteral("M1");
    const TestTagRecord user = UserRecord(44, "LogOnTest.grace", "23|24|25|26");
    server.SendFrame(130, LogOnReply(0, &user));
    EXPECT_EQ(WaitOpcodes(kAfterLogOnAllPermitted.size()), kAfterLogOnAllPermitted);
    for (uint8_t opcode : {135, 136, 190, 139})
        EXPECT_EQ(BodyOf(opcode), SyncBody("")) << int(opcode);
}

// Permissions 1 and 2 allow none of the shared lists, so 135, 136, 182 and 183 are missing from
// the requests. What was stored of those lists is removed, but the user's private contact and the
// row of the logged-on user stay.
TEST_F(LogOnTest, WithoutPermissionsTheListsAreDeletedLocallyInsteadOfAsked)
{
    OpenUserDB();
    StoreLocalLists(true, 2, 0);
    ContactInfo_s own;
    own.Private = 1;
    own.SName = QStringLiteral("mine");
    ASSERT_GT(CDBContact::AddContact(own), 0);
    CServer::m_UsrPref.strDBSyncData = QStringLiteral("M1");
    const TestTagRecord user = UserRecord(45, "LogOnTest.heidi", "1|2");
    server.SendFrame(130, LogOnReply(0, &user));
    const std::vector<uint8_t> expected = {186, 190, 188, 137, 139, 189, 185, 160, 165, 186};
    EXPECT_EQ(WaitOpcodes(expected.size()), expected);
    // Fewer than two property categories: the marker is emptied from the property request on.
    EXPECT_EQ(BodyOf(190), SyncBody(""));
    EXPECT_EQ(BodyOf(139), SyncBody(""));

    std::vector<ContactInfo_s> contacts;
    CDBContact::GetContact(contacts, QUERY_ALL);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].SName, QStringLiteral("mine"));
    std::vector<UserInfo_s> users;
    CDBUser::GetLocalUsers(users);
    // The two other users are gone; the row left is the one the log-on itself stored.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].SUserID, 45);
}

TEST_F(LogOnTest, AReplyWhileLoggedOnChangesNothing)
{
    OpenUserDB();
    const TestTagRecord user = UserRecord(46, "LogOnTest.ivan", "1");
    server.SendFrame(130, LogOnReply(0, &user));
    ASSERT_TRUE(PumpUntil([] { return CServer::m_bLogin; }));
    WaitOpcodes(10); // 186, then the synchronisation of a user with no list permission
    // The first log-on's requests must all be in before this, or a late one would be counted
    // against the zero below.
    server.ClearReceived();
    const TestTagRecord other = UserRecord(47, "LogOnTest.judy", "1");
    server.SendFrame(130, LogOnReply(0, &other));
    PumpFor(200);
    EXPECT_EQ(CServer::GetUserInfo().SUserID, 46);
    // Not even a 186 came, so the ignored reply was not reported as a result either.
    EXPECT_EQ(server.FrameCount(), 0u);
    EXPECT_FALSE(CClientSocket::HandleLogin(nullptr));
}

TEST_F(LogOnTest, ADroppedConnectionIsFollowedByANewLogOnWithTheStoredDigest)
{
    OpenUserDB();
    const TestTagRecord user = UserRecord(48, "LogOnTest.kim", "1", "0badc0de0badc0de0badc0de0badc0de");
    server.SendFrame(130, LogOnReply(0, &user));
    ASSERT_TRUE(PumpUntil([] { return CServer::m_bLogin; }));
    server.CloseClient();
    // The fixture's own connection is number 1, so the automatic reconnect, which SetUp allows, is
    // number 2. LogIn was never called: the id and digest in the new 129 can come only from the
    // record of the accepted reply.
    ASSERT_TRUE(PumpUntil(
        [this] {
            for (const TestFaxServer::Frame& frame : server.Frames())
                if (frame.connection == 2 && frame.opcode == 129)
                    return true;
            return false;
        },
        10000));
    Bytes again;
    for (const TestFaxServer::Frame& frame : server.Frames())
        if (frame.connection == 2 && frame.opcode == 129)
            again = frame.body;
    TestWireReader in(again);
    // The version tag and the count stand before the two strings and have to be read past first.
    in.Tag();
    in.U16();
    EXPECT_EQ(in.String(), "LogOnTest.kim");
    EXPECT_EQ(in.String(), "0badc0de0badc0de0badc0de0badc0de");
    EXPECT_TRUE(in.Ok());
}

TEST_F(LogOnTest, LogInEndToEndAgainstAServerThatAnswers)
{
    const TestTagRecord user = UserRecord(49, "LogOnTest.leo", "23|26", "5eb65d433a752f20d1da4eb86c784c8a");
    const Bytes reply = LogOnReply(0, &user);
    server.SetFrameHook([reply](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 129)
            peer.SendFrame(130, reply);
    });
    ASSERT_EQ(LogIn(u"LogOnTest.leo", u"secret"), 1);
    // Starts with the request itself, since nothing was cleared. Permissions 23 and 26 bring 135
    // and 136 but not 182 and 183.
    const std::vector<uint8_t> expected = {129, 186, 135, 136, 190, 188, 137, 139, 189, 185, 160, 165, 186};
    EXPECT_EQ(WaitOpcodes(expected.size()), expected);
    EXPECT_TRUE(CServer::m_bLogin);
    UserInfo_s stored;
    EXPECT_TRUE(CDBUser::GetLocalUser(49, stored));
    server.SetFrameHook(nullptr);
}

// A log-on on a full disk: the user is logged on as the server says, the refused row is kept, the
// main window hears of it once it is there, and the row is written once there is room.
TEST_F(LogOnTest, TheUsersRowTheDiskRefusesIsKeptAndWrittenOnceThereIsRoom)
{
    FullDisk disk(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    OpenUserDB();
    // Filled only after the database is open, so that it is the write of the user's row that finds
    // no room.
    ASSERT_TRUE(disk.Fill());
    const TestTagRecord user = UserRecord(44, "LogOnTest.gina", "1");
    server.SendFrame(130, LogOnReply(0, &user));
    ASSERT_TRUE(PumpUntil([] { return CServer::m_bLogin; }));
    EXPECT_EQ(CServer::GetUserInfo().SUserID, 44);
    UserInfo_s stored;
    EXPECT_FALSE(CDBUser::GetLocalUser(44, stored));
    EXPECT_FALSE(CKeptWrites::IsEmpty());

    int told = 0;
    // Registered after the refusal on purpose: there was no main window to tell at that moment, so
    // the message has to wait until SetMainWnd names one.
    const WndHandle frame = RegisterMsgTarget(nullptr, [&told](unsigned int msg, WParam, LParam) -> LResult {
        told += msg == WM_LW_CHANGESKEPT;
        return 0;
    });
    SetMainWnd(frame);
    ASSERT_TRUE(PumpUntil([&] { return told > 0; }));
    disk.Free();
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    ASSERT_TRUE(CDBUser::GetLocalUser(44, stored));
    EXPECT_EQ(stored.SUserName, QStringLiteral("Name LogOnTest.gina"));
    // Still one: writing the kept row does not announce it a second time.
    EXPECT_EQ(told, 1);
    // The library lets go of the handle before its target is removed, so no message is sent to a
    // window that is gone.
    SetMainWnd(0);
    UnregisterMsgTarget(frame);
}

// A synchronisation whose closing answer (139) is lost with its connection is asked again once the
// server accepts the log-on the next connection opens with; one that was answered is not.
TEST_F(LogOnTest, ASynchronisationLostWithItsConnectionIsAskedAgainAfterTheNextAcceptedLogOn)
{
    OpenUserDB();
    // Frames are never cleared in this test, so each check names the connection as well as the
    // opcode.
    const auto received = [this](uint8_t opcode, int connection) {
        for (const TestFaxServer::Frame& frame : server.Frames())
            if (frame.opcode == opcode && frame.connection == connection)
                return true;
        return false;
    };
    // Every log-on a connect sends again is accepted.
    server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        // This success has no user record, which a first log-on would refuse. Here it answers a
        // log-on sent again for a user CServer still holds, and it is accepted.
        if (frame.opcode == 129)
            peer.SendFrame(130, LogOnReply(0, nullptr));
    });
    // An ASSERT inside the lambda leaves only the lambda, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE. Seeing the 129 is not enough: the wait goes on until the reply to
    // it has been handled.
    const auto reconnect = [&](int connection) {
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return received(129, connection); }, 15000));
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1 && !CLinkwork::Connection().IsReLogOnPending(); }));
        ASSERT_TRUE(CServer::m_bLogin) << "accepted";
    };
    const TestTagRecord user = UserRecord(50, "LogOnTest.lee", "1");
    server.SendFrame(130, LogOnReply(0, &user));
    ASSERT_TRUE(PumpUntil([&] { return received(139, 1); }));

    // Lost: the connection ends before the answer.
    ASSERT_NO_FATAL_FAILURE(reconnect(2));
    EXPECT_TRUE(PumpUntil([&] { return received(139, 2); }, 5000)) << "asked again";

    // Answered (its closing marker, and the channel states asked after it): nothing is asked
    // again.
    Deliver(139, SyncBody("after"));
    Deliver(189, Bytes{0, 0});
    EXPECT_EQ(CServer::m_UsrPref.strDBSyncData, QStringLiteral("after"));
    ASSERT_NO_FATAL_FAILURE(reconnect(3));
    // The time request serves as a fence. A repeated synchronisation would have queued its 139
    // ahead of it, so once 165 has arrived on connection 3 a missing 139 is final, without waiting
    // for a fixed time.
    COPSTime::SendReqTime();
    ASSERT_TRUE(PumpUntil([&] { return received(165, 3); }));
    EXPECT_FALSE(received(139, 3));
    server.SetFrameHook({});
}
