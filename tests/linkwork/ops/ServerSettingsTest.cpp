#include "OnlineFixture.h"

#include "CDBAdv.h"
#include "CDBChStatus.h"
#include "CDBChannelCfg.h"
#include "CDBFaxPageCfg.h"
#include "CDBGlobalCfg.h"
#include "COPBlackList.h"
#include "COPFaxFile.h"
#include "COPFaxPageCfg.h"
#include "COPFlashFile.h"
#include "CPartFile.h"
#include "TestFaxFiles.h"
#include "CommonPaths.h"
#include "WndMessages.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <mutex>

namespace {

// Channels, settings, page allowance, advertisements and the block list, with a logged-on user
// and a main window that records what it is shown.
class ServerSettingsTest : public OnlineFixture {
protected:
    // One message as the window got it. The state is filled for WM_LW_CHSTATUS and the path for
    // WM_LW_ADVFILE; for other messages both stay at their defaults.
    struct Shown {
        unsigned int msg;
        ChStatus_s state;
        QString path;
        LParam lParam;
    };
    // In order of arrival and not emptied between deliveries, so an index counts from the start of
    // the test.
    std::vector<Shown> shown;
    // Registered in SetUp, yet not the main window: a test that expects messages must pass it to
    // SetMainWnd itself.
    WndHandle frame = 0;

    void SetUp() override
    {
        OnlineFixture::SetUp();
        TakeAsLoggedOn(7);
        // The handler captures this, so the target has to be unregistered before the fixture goes
        // away.
        frame = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam l) -> LResult {
            // The answers to the time requests that mark what was delivered are no settings.
            if (msg == WM_LW_SERVERTIME)
                return 0;
            Shown what{msg, {}, {}, l};
            // The WParam is the address of an object the sender owns. It is copied here, while the
            // call lasts, because the tests look at it after the handler has returned.
            if (msg == WM_LW_CHSTATUS)
                what.state = *reinterpret_cast<const ChStatus_s*>(w);
            else if (msg == WM_LW_ADVFILE)
                what.path = *reinterpret_cast<const QString*>(w);
            shown.push_back(what);
            return 0;
        });
    }

    void TearDown() override
    {
        // Undone in reverse: the main window is cleared before its handle is unregistered, so
        // nothing is sent to a handle that no longer exists, and the base fixture goes last.
        SetMainWnd(0);
        UnregisterMsgTarget(frame);
        OnlineFixture::TearDown();
    }
};

// The count is given apart from the records so that a test can announce more than it sends, as
// with 3 announced and two present.
Bytes Counted(uint16_t count, std::initializer_list<TestTagRecord> records)
{
    Bytes body;
    TestFaxServer::PutUInt16(body, count);
    for (const TestTagRecord& record : records)
        record.AppendTo(body);
    return body;
}

TestTagRecord Channel(const std::string& card, uint32_t channel, const std::string& name, const std::string& type = "01")
{
    return TestTagRecord().Text(17, card).Int(18, channel).Text(19, name).Text(24, type);
}

// Tag 32 gets a number different from the channel on purpose of telling them apart: channel 2
// carries 102 in tag 32 and 2 in tag 33, and the tests expect 2 as ChID.
TestTagRecord State(const std::string& card, uint32_t channel, const std::string& state)
{
    return TestTagRecord().Int(32, 100 + channel).Int(33, channel).Text(35, card).Text(36, state).Text(37, "8001");
}

// A failed ASSERT leaves this function, not the test that called it. The file is flushed and
// closed when the QFile goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Stores the bare file name as Content, whereas a delivered advertisement is stored with its full
// path. Without withFile the record stands alone, as if its file had been lost.
void StoreAdv(int id, const QString& name, bool withFile)
{
    QDir().mkpath(GetAdvDir());
    AdvInf_s adv;
    adv.ID = id;
    adv.Type = 0;
    adv.Content = name;
    adv.Remark = QStringLiteral("remark %1").arg(id);
    ASSERT_TRUE(CDBAdv::AddAdv(adv));
    if (withFile)
        WriteFile(GetAdvDir() + name, "picture");
}

} // namespace

TEST_F(ServerSettingsTest, ChannelConfigurationChangesOrAddsLinesAndKeepsTheOthers)
{
    for (const char* card : {"C1", "C3"}) {
        ChannelConfig_s config;
        config.CardID = QString::fromLatin1(card);
        // C1 gets channel 1, which the delivery below names again; C3 gets channel 9, which it
        // does not mention.
        config.Channel = card[1] == '1' ? 1 : 9;
        config.ChannelName = QStringLiteral("old");
        ASSERT_TRUE(CDBChannelCfg::AddChCfg(config));
    }
    // Three announced, two sent: the two are stored.
    Deliver(186, Counted(3, {Channel("C1", 1, "new"), Channel("C2", 5, "added")}));
    ChannelConfig_s config;
    ASSERT_TRUE(CDBChannelCfg::GetOneChannel(QStringLiteral("C1"), 1, config));
    EXPECT_EQ(config.ChannelName, QStringLiteral("new"));
    ASSERT_TRUE(CDBChannelCfg::GetOneChannel(QStringLiteral("C2"), 5, config));
    EXPECT_EQ(config.ChannelName, QStringLiteral("added"));
    ASSERT_TRUE(CDBChannelCfg::GetOneChannel(QStringLiteral("C3"), 9, config));
    EXPECT_EQ(config.ChannelName, QStringLiteral("old"));
    std::vector<ChannelConfig_s> channels;
    CDBChannelCfg::GetChannels(channels);
    // Three lines and not four: C1 was changed in place, C2 added and C3 left alone.
    EXPECT_EQ(channels.size(), 3u);
}

TEST_F(ServerSettingsTest, ChannelStatesReachTheMainWindowAndAreStoredOnlyWhileOneIsRegistered)
{
    // No main window is set yet, so these two states are neither stored nor shown.
    Deliver(189, Counted(2, {State("C1", 1, "idle"), State("C1", 2, "busy")}));
    std::vector<ChStatus_s> states;
    CDBChStatus::GetChStatus(states);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(shown.empty());

    SetMainWnd(frame);
    Deliver(189, Counted(2, {State("C1", 1, "idle"), State("C1", 2, "busy")}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].msg, WM_LW_CHSTATUS);
    EXPECT_EQ(shown[0].state.ChID, 1);
    EXPECT_EQ(shown[0].state.ChStatus, QStringLiteral("idle"));
    EXPECT_EQ(shown[1].state.ChID, 2);
    EXPECT_EQ(shown[1].state.ChNumber, QStringLiteral("8001"));
    CDBChStatus::GetChStatus(states);
    EXPECT_EQ(states.size(), 2u);

    // The same card and channel as a stored state: the row is replaced, so the count below stays
    // at 2.
    Deliver(189, Counted(1, {State("C1", 2, "idle")}));
    ChStatus_s state;
    ASSERT_TRUE(CDBChStatus::GetChStatusByChID(QStringLiteral("C1"), 2, state));
    EXPECT_EQ(state.ChStatus, QStringLiteral("idle"));
    CDBChStatus::GetChStatus(states);
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(ServerSettingsTest, GlobalConfigurationTakesTheFlagsTheReplyGives)
{
    // Starts from no stored settings, so the values below come from the reply and the defaults
    // alone.
    CDBGlobalCfg::DelGlobalCfg();
    Deliver(188, TestTagRecord().Int(33, 1).Encode());
    GlobalCfg_s cfg;
    ASSERT_TRUE(CDBGlobalCfg::GetGlobalCfg(cfg));
    EXPECT_TRUE(cfg.HideCC);
    EXPECT_TRUE(cfg.CheckExpLast);
    EXPECT_TRUE(cfg.BadgeExpLast);

    // This reply leaves out tag 33, and HideCC does not keep the true it had after the first one.
    // BadgeExpLast reads true after both.
    Deliver(188, TestTagRecord().Int(34, 0).Encode());
    ASSERT_TRUE(CDBGlobalCfg::GetGlobalCfg(cfg));
    EXPECT_FALSE(cfg.HideCC);
    EXPECT_FALSE(cfg.CheckExpLast);
    EXPECT_TRUE(cfg.BadgeExpLast);
}

TEST_F(ServerSettingsTest, PageAllowanceIsStoredForTheUserTheReplyNames)
{
    // The total travels as text and the pages sent as a number; both are stored as integers.
    Deliver(185, TestTagRecord().Int(245, 7).Text(246, "100").Int(247, 3).Encode());
    FaxPageCfg_s cfg;
    ASSERT_TRUE(CDBFaxPageCfg::GetFaxPageCfg(7, cfg));
    EXPECT_EQ(cfg.TotalPage, 100);
    EXPECT_EQ(cfg.SentPage, 3);
    Deliver(185, TestTagRecord().Int(245, 7).Text(246, "100").Int(247, 4).Encode());
    ASSERT_TRUE(CDBFaxPageCfg::GetFaxPageCfg(7, cfg));
    EXPECT_EQ(cfg.SentPage, 4);
}

TEST_F(ServerSettingsTest, RequestBodies)
{
    COPFaxPageCfg::SendFaxPageCfg(7);
    COPFlashFile::FetchFlash(7);
    BlackInf_s black;
    black.BlackID = -1;
    black.BlackNum = QStringLiteral("5551234");
    COPBlackList::SendBlack(black);
    ASSERT_EQ(WaitOpcodes(4), (std::vector<uint8_t>{185, 161, 150, 165}));
    EXPECT_EQ(BodyOf(185), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(BodyOf(161), (Bytes{7, 0}));
    // A field count of 3 in two bytes, low byte first, then each field as tag, kind and value. The
    // number -1 becomes four FF bytes followed by four zero bytes. A text has its length in four
    // bytes before it: the 7 is the length of 5551234, not the user, and the last field is an
    // empty text of length 0.
    const Bytes expected = {3, 0,
                            176, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
                            177, 2, 7, 0, 0, 0, '5', '5', '5', '1', '2', '3', '4',
                            178, 2, 0, 0, 0, 0};
    EXPECT_EQ(BodyOf(150), expected);
}

TEST_F(ServerSettingsTest, AdvertisementListAsksForMissingFilesAndDeletesWhatItNoLongerNames)
{
    StoreAdv(3, QStringLiteral("three.gif"), true);
    StoreAdv(4, QStringLiteral("four.gif"), true);
    StoreAdv(6, QStringLiteral("six.gif"), false); // its file was removed
    // Count 3, then the IDs 3, 5 and 6 in two bytes each. 3 has its record and file, so nothing is
    // asked; 5 has no record and 6 has no file, so both are requested; 4 is not named, so its
    // record and file go.
    Deliver(160, Bytes{3, 0, 3, 0, 5, 0, 6, 0});
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{161, 161}));
    EXPECT_EQ(server.Frames()[0].body, (Bytes{5, 0}));
    EXPECT_EQ(server.Frames()[1].body, (Bytes{6, 0}));
    AdvInf_s adv;
    EXPECT_TRUE(CDBAdv::GetAdvByRecID(3, adv));
    EXPECT_TRUE(QFile::exists(GetAdvDir() + QStringLiteral("three.gif")));
    EXPECT_FALSE(CDBAdv::GetAdvByRecID(4, adv));
    EXPECT_FALSE(QFile::exists(GetAdvDir() + QStringLiteral("four.gif")));

    // Cut short: what it names is asked for, nothing is deleted.
    server.ClearReceived();
    Deliver(160, Bytes{2, 0, 7, 0});
    ASSERT_EQ(WaitOpcodes(1), std::vector<uint8_t>{161});
    // This list does not name 3 either; had it been complete, 3 would have been deleted as 4 was
    // above.
    EXPECT_TRUE(CDBAdv::GetAdvByRecID(3, adv));

    // Without even its count (empty, or one byte) the list names nothing and deletes nothing.
    for (const Bytes& body : {Bytes{}, Bytes{1}}) {
        Deliver(160, body);
        EXPECT_TRUE(CDBAdv::GetAdvByRecID(3, adv));
        EXPECT_TRUE(QFile::exists(GetAdvDir() + QStringLiteral("three.gif")));
    }
}

TEST_F(ServerSettingsTest, AdvertisementFileIsMovedIntoItsFolderStoredAndShown)
{
    SetMainWnd(frame);
    const QString received = RegisterPartFile(0x61, "animated");
    // Sixteen bytes of 0x61, the hash under which the part file was just registered; this is how
    // the message finds its file.
    Bytes body(16, 0x61);
    TestFaxServer::PutString(body, "server-name.gif");
    TestTagRecord().Int(250, 5).Int(251, 1).Text(252, "../../elsewhere.gif").Text(253, "spring").AppendTo(body);
    Deliver(149, body);

    // 0x61 is 97, hence part97. Neither the server's file name nor the path in tag 252 decides
    // where the file lands, so the ../../ cannot lead out of the folder. The 8 bytes are the
    // length of "animated".
    const QString target = GetAdvDir() + QStringLiteral("part97.gif");
    EXPECT_EQ(QFile(target).size(), 8);
    EXPECT_FALSE(QFile::exists(received));
    AdvInf_s adv;
    ASSERT_TRUE(CDBAdv::GetAdvByRecID(5, adv));
    EXPECT_EQ(adv.Content, target);
    EXPECT_EQ(adv.Type, 1);
    EXPECT_EQ(adv.Remark, QStringLiteral("spring"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].msg, WM_LW_ADVFILE);
    EXPECT_EQ(shown[0].path, target);
    EXPECT_EQ(shown[0].lParam, 1);
    // Handling the message also takes the received file off the list of files waiting for theirs.
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());

    // A file for an advertisement already stored changes only the file it names.
    RegisterPartFile(0x62, "second");
    Bytes again(16, 0x62);
    TestFaxServer::PutString(again, "x.gif");
    TestTagRecord().Int(250, 5).Int(251, 0).Text(253, "autumn").AppendTo(again);
    Deliver(149, again);
    // Type 0 and the remark "autumn" came with the second file, but the stored 1 and "spring"
    // stay; Content alone moves on to part98, from 0x62.
    ASSERT_TRUE(CDBAdv::GetAdvByRecID(5, adv));
    EXPECT_EQ(adv.Content, GetAdvDir() + QStringLiteral("part98.gif"));
    EXPECT_EQ(adv.Remark, QStringLiteral("spring"));
    EXPECT_EQ(adv.Type, 1);

    // No file under the hash: nothing is stored.
    Bytes none(16, 0x63);
    TestFaxServer::PutString(none, "y.gif");
    TestTagRecord().Int(250, 8).AppendTo(none);
    Deliver(149, none);
    EXPECT_FALSE(CDBAdv::GetAdvByRecID(8, adv));
}

TEST_F(ServerSettingsTest, GetSendChListsTheLinesThatSend)
{
    for (int channel : {1, 2, 3}) {
        ChannelConfig_s config;
        config.CardID = QStringLiteral("C");
        config.Channel = channel;
        config.Type = QStringLiteral("0%1").arg(channel);
        ASSERT_TRUE(CDBChannelCfg::AddChCfg(config));
    }
    // Each line has a slot of 256 characters. Filling the buffer with x shows a missing
    // terminator: the strings read below would run on into the x's.
    std::vector<char16_t> out(256 * 3, u'x');
    // Types 01 and 03 are listed, 02 is left out, and the slots are filled without a gap: channel
    // 3 comes second.
    EXPECT_EQ(GetSendCh(out.data()), 2);
    EXPECT_EQ(std::u16string(out.data()), u"1");
    EXPECT_EQ(std::u16string(out.data() + 256), u"3");
    EXPECT_EQ(GetSendCh(nullptr), 0);
}

TEST_F(ServerSettingsTest, AnAdvertisementFileIsUploadedThenNamedByItsHash)
{
    const QString path = GetAdvDir() + QStringLiteral("upload.gif");
    QDir().mkpath(GetAdvDir());
    Bytes content(5000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 31);
    WriteFile(path, QByteArray(reinterpret_cast<const char*>(content.data()), int(content.size())));
    COPFlashFile::SendFile(path);
    // Header, three parts each followed by a keep-alive, then 149.
    const std::vector<uint8_t> expected = {132, 132, 128, 132, 128, 132, 128, 149};
    ASSERT_EQ(WaitOpcodes(expected.size()), expected);
    const std::vector<TestFaxServer::Frame> frames = server.Frames();
    Bytes received;
    // Frame 0 is the header, frames 1, 3 and 5 are the parts and 2, 4 and 6 the keep-alives. The
    // first 22 bytes of a part precede its data, so they are skipped before the parts are joined.
    for (size_t i = 1; i < 7; i += 2)
        received.insert(received.end(), frames[i].body.begin() + 22, frames[i].body.end());
    EXPECT_EQ(received, content);
    EXPECT_EQ(frames[7].body, TestFaxFiles::Md5(content));

    server.ClearReceived();
    COPFlashFile::SendFile(GetAdvDir() + QStringLiteral("missing.gif"));
    // There is no frame to wait for, so events are run for a while; checked at once, the count
    // would be 0 even if an upload were about to start.
    PumpFor(100);
    EXPECT_EQ(server.FrameCount(), 0u);
}
