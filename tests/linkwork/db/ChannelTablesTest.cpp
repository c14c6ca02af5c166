// The fax line tables: configuration and state, both keyed by card and channel.
#include "CDBChStatus.h"
#include "CDBChannelCfg.h"
#include "TableTestBase.h"

namespace {

// Writes fax line settings and line states through CDBChannelCfg and CDBChStatus and checks what
// comes back. Config and Status build records with fixed contents apart from their arguments, and
// the two Same overloads decide whether a record survived unchanged. Most tests put the same
// channel number under two cards or ask for it under the wrong one, since card and channel
// together pick the row. Look-ups that must fail are given a filled record, to show that it is
// left as it was.
ChannelConfig_s Config(const QString& card, int channel, const QString& name)
{
    ChannelConfig_s c;
    c.CardID = card;
    c.Channel = channel;
    c.ChannelName = name;
    c.TelNum = "010-1234";
    c.PreNum = "0";
    c.FavourableNumInland = "17909";
    c.FavourableNumIntern = "17900";
    c.Type = "01";
    c.RingTime = 30;
    c.Category = "cat";
    c.OrgID = "7";
    c.Remark = "r=1";
    c.Data = QString::fromUtf8("数据");
    return c;
}

// Compares field by field, so a new field of the structure must be added here or its loss stays
// unseen. The answer is a plain yes or no: a failure does not say which field differs.
bool Same(const ChannelConfig_s& a, const ChannelConfig_s& b)
{
    return a.CardID == b.CardID && a.Channel == b.Channel && a.ChannelName == b.ChannelName && a.TelNum == b.TelNum
           && a.PreNum == b.PreNum && a.FavourableNumInland == b.FavourableNumInland
           && a.FavourableNumIntern == b.FavourableNumIntern && a.Type == b.Type && a.RingTime == b.RingTime
           && a.Category == b.Category && a.OrgID == b.OrgID && a.Remark == b.Remark && a.Data == b.Data;
}

// The arguments cover the record's id and the card and channel it is looked up by, and the state.
// The other fields are fixed, so a test that changes one sets it afterwards.
ChStatus_s Status(int recordId, const QString& card, int chId, const QString& state)
{
    ChStatus_s s;
    s.RecordID = recordId;
    s.ChID = chId;
    s.chType = 2;
    s.CardID = card;
    s.ChStatus = state;
    s.ChNumber = "8001";
    s.DTMF = "12#";
    return s;
}

bool Same(const ChStatus_s& a, const ChStatus_s& b)
{
    return a.RecordID == b.RecordID && a.ChID == b.ChID && a.chType == b.chType && a.CardID == b.CardID
           && a.ChStatus == b.ChStatus && a.ChNumber == b.ChNumber && a.DTMF == b.DTMF;
}

using ChannelConfigTest = TableTestBase;
using ChannelStatusTest = TableTestBase;

TEST_F(ChannelConfigTest, ALineRoundTripsAndIsFoundOnlyUnderItsOwnCard)
{
    // The apostrophe sits in the key itself, so it has to survive the insert and the look-up
    // condition alike.
    ChannelConfig_s line = Config("card'A", 1, Awkward());
    ASSERT_TRUE(CDBChannelCfg::AddChCfg(line));

    ChannelConfig_s read;
    ASSERT_TRUE(CDBChannelCfg::GetOneChannel("card'A", 1, read));
    EXPECT_TRUE(Same(read, line));

    ChannelConfig_s untouched = Config("x", 9, "untouched");
    // Channel 1 exists, but under another card; the next call has the right card and a channel it
    // lacks.
    EXPECT_FALSE(CDBChannelCfg::GetOneChannel("cardB", 1, untouched));
    EXPECT_FALSE(CDBChannelCfg::GetOneChannel("card'A", 2, untouched));
    EXPECT_TRUE(Same(untouched, Config("x", 9, "untouched")));
}

TEST_F(ChannelConfigTest, EmptyTextsReadBackEmpty)
{
    ChannelConfig_s empty;
    empty.Channel = 4;
    ASSERT_TRUE(CDBChannelCfg::AddChCfg(empty));
    // Three blank entries that must be gone after the read, which replaces the list rather than
    // adding to it.
    std::vector<ChannelConfig_s> lines(3);
    ASSERT_TRUE(CDBChannelCfg::GetChannels(lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Same(lines[0], empty));
    EXPECT_EQ(StoredText("SELECT CardID FROM TCChannelConfig;"), QString(""));
}

TEST_F(ChannelConfigTest, ChangingOrDeletingALineLeavesTheSameChannelOfAnotherCard)
{
    ChannelConfig_s a = Config("A", 1, "line A1");
    ChannelConfig_s b = Config("B", 1, "line B1");
    ASSERT_TRUE(CDBChannelCfg::AddChCfg(a));
    ASSERT_TRUE(CDBChannelCfg::AddChCfg(b));

    // ModiChCfg gets no separate key: the card and channel inside the record say which row is
    // rewritten.
    ChannelConfig_s changed = Config("A", 1, "renamed");
    changed.RingTime = 5;
    changed.Type = "02";
    ASSERT_TRUE(CDBChannelCfg::ModiChCfg(changed));
    ChannelConfig_s read;
    ASSERT_TRUE(CDBChannelCfg::GetOneChannel("A", 1, read));
    EXPECT_TRUE(Same(read, changed));
    ASSERT_TRUE(CDBChannelCfg::GetOneChannel("B", 1, read));
    // Line B1 has the same channel number, so an update that looked at the channel alone would
    // have renamed it too.
    EXPECT_TRUE(Same(read, b));

    ASSERT_TRUE(CDBChannelCfg::DelChCfg("A", 1));
    std::vector<ChannelConfig_s> lines;
    ASSERT_TRUE(CDBChannelCfg::GetChannels(lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Same(lines[0], b));
}

TEST_F(ChannelStatusTest, AStateKeepsTheServersIdAndATakenIdFails)
{
    ChStatus_s s = Status(501, QString::fromUtf8("卡'1"), 3, QString::fromUtf8("空闲"));
    ASSERT_TRUE(CDBChStatus::AddChStatus(s));
    ChStatus_s read;
    ASSERT_TRUE(CDBChStatus::GetChStatusByChID(QString::fromUtf8("卡'1"), 3, read));
    EXPECT_TRUE(Same(read, s));

    // Card and channel are both new, so the taken id 501 is the one thing that can make this
    // insert fail.
    ChStatus_s other = Status(501, "card2", 4, "busy");
    EXPECT_FALSE(CDBChStatus::AddChStatus(other));
    std::vector<ChStatus_s> states(2);
    ASSERT_TRUE(CDBChStatus::GetChStatus(states));
    ASSERT_EQ(states.size(), 1u);
    // The refused insert has not overwritten the row that holds the id.
    EXPECT_TRUE(Same(states[0], s));

    ChStatus_s untouched = Status(1, "u", 1, "u");
    // Channel 3 is stored, but not under this card.
    EXPECT_FALSE(CDBChStatus::GetChStatusByChID("card2", 3, untouched));
    EXPECT_TRUE(Same(untouched, Status(1, "u", 1, "u")));
}

TEST_F(ChannelStatusTest, ChangesAndDeletesTouchOnlyTheLineOfThatCard)
{
    ChStatus_s a = Status(1, "A", 7, "idle");
    ChStatus_s b = Status(2, "B", 7, "idle");
    ASSERT_TRUE(CDBChStatus::AddChStatus(a));
    ASSERT_TRUE(CDBChStatus::AddChStatus(b));

    // The server may number the same line's entry anew; the stored row keeps its id.
    ChStatus_s update = Status(99, "A", 7, "sending");
    update.chType = 5;
    ASSERT_TRUE(CDBChStatus::ModiChStatus(update));
    ChStatus_s read;
    ASSERT_TRUE(CDBChStatus::GetChStatusByChID("A", 7, read));
    // The update carried id 99 and found its row by card A and channel 7, so id 1 stays while
    // state and type change.
    EXPECT_EQ(read.RecordID, 1);
    EXPECT_EQ(read.ChStatus, QString("sending"));
    EXPECT_EQ(read.chType, 5);
    ASSERT_TRUE(CDBChStatus::GetChStatusByChID("B", 7, read));
    EXPECT_TRUE(Same(read, b));

    ASSERT_TRUE(CDBChStatus::DelChStatus("B", 7));
    std::vector<ChStatus_s> states;
    ASSERT_TRUE(CDBChStatus::GetChStatus(states));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].CardID, QString("A"));

    // The second call meets an empty table and must succeed as well.
    ASSERT_TRUE(CDBChStatus::DelAllChStatus());
    ASSERT_TRUE(CDBChStatus::DelAllChStatus());
    ASSERT_TRUE(CDBChStatus::GetChStatus(states));
    // The list held one state from the read before, so this also shows that an empty table clears
    // it.
    EXPECT_TRUE(states.empty());
}

} // namespace
