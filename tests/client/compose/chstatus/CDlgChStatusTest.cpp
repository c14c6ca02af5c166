// The channel list over a real user database: rows found again by RecordID, written only while
// the dialog is shown or when it is shown, never removed.
#include "CClientDBManager.h"
#include "CDBChStatus.h"
#include "CDlgChStatus.h"
#include "CSortListCtrl.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "UiString.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks how channel records become list rows, both through the database and by handing records
// straight to the dialog. The fixture connects a database named after the running test and
// disconnects it afterwards, and its helpers build a record and read a row back. The long test
// changes the table step by step and calls RefreshChannels after each change, so every step builds
// on the rows the previous one left. RecordID ties a record to its row, while ChID is just the
// first column.
class ChStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the database name, so the tests do not share rows. A failed
        // connection ends SetUp and gtest skips the test body.
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("chstatus-") + QString::fromLatin1(info->name())));
        DialogBuilder::SetTextSource(LoadUiString);
    }
    // Also runs after the test that has already disconnected by itself, so Disconnect() gets
    // called twice there.
    void TearDown() override { CClientDBManager::Disconnect(); }

    static ChStatus_s Channel(int recordId, int chId, int type, const char* card, const char* state, const char* number,
                              const char* dtmf)
    {
        ChStatus_s status;
        status.RecordID = recordId;
        status.ChID = chId;
        status.chType = type;
        status.CardID = QString::fromUtf8(card);
        status.ChStatus = QString::fromUtf8(state);
        status.ChNumber = QString::fromUtf8(number);
        status.DTMF = QString::fromUtf8(dtmf);
        return status;
    }

    static QStringList Row(const CDlgChStatus& dialog, int row)
    {
        // Six cells in column order: ChID, CardID, type text, ChStatus, ChNumber, DTMF.
        QStringList cells;
        for (int column = 0; column < 6; ++column)
            cells << dialog.ChannelList()->GetItemText(row, column);
        return cells;
    }
};

TEST(ChStatusRows, TypeZeroIsFaxAnyOtherIsTelephone)
{
    // The values 2 and -1 show that the type is compared with 0 and not looked up in a list of
    // known types.
    const struct {
        int type;
        const char* text;
    } cases[] = {{0, "传真"}, {1, "电话"}, {2, "电话"}, {-1, "电话"}};
    for (const auto& c : cases) {
        ChStatus_s status;
        status.ChID = 7;
        status.chType = c.type;
        status.CardID = QStringLiteral("C1");
        status.ChStatus = QStringLiteral("空闲");
        status.ChNumber = QStringLiteral("8001");
        status.DTMF = QStringLiteral("12#");
        EXPECT_EQ(CDlgChStatus::RowTexts(status),
                  (QStringList{"7", "C1", QString::fromUtf8(c.text), QStringLiteral("空闲"), "8001", "12#"}))
            << c.type;
    }
}

TEST_F(ChStatusTest, RowsFollowTheTableByRecordIdWhileShown)
{
    ChStatus_s fax = Channel(10, 1, 0, "C1", "空闲", "8001", "");
    ChStatus_s phone = Channel(11, 2, 2, "C1", "通话中", "8002", "5");
    ASSERT_TRUE(CDBChStatus::AddChStatus(fax));
    ASSERT_TRUE(CDBChStatus::AddChStatus(phone));

    CDlgChStatus dialog;
    // A change while the dialog is hidden does not touch the list.
    dialog.RefreshChannels(false);
    // Two records are already in the table, so a count of 0 proves that the refresh was skipped,
    // not that there was nothing to read.
    EXPECT_EQ(dialog.ChannelList()->GetItemCount(), 0);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("通道状态"));
    // Each heading is joined with its column width, such as "DTMF/50", so one comparison covers
    // texts, widths and order.
    QStringList headings;
    for (int column = 0; column < dialog.ChannelList()->columnCount(); ++column)
        headings << dialog.ChannelList()->headerItem()->text(column) + QLatin1Char('/')
                + QString::number(dialog.ChannelList()->columnWidth(column));
    EXPECT_EQ(headings, (QStringList{"通道ID/50", "板卡ID/50", "通道类型/60", "通道状态/140", "通道号码/60", "DTMF/50"}));
    ASSERT_EQ(dialog.ChannelList()->GetItemCount(), 2);
    EXPECT_EQ(Row(dialog, 0), (QStringList{"1", "C1", "传真", "空闲", "8001", ""}));
    EXPECT_EQ(Row(dialog, 1), (QStringList{"2", "C1", "电话", "通话中", "8002", "5"}));
    // FindRow takes a RecordID and gives the row index, or -1 when no row carries it. RecordID 12
    // is added further down.
    EXPECT_EQ(dialog.FindRow(11), 1);
    EXPECT_EQ(dialog.FindRow(12), -1);
    SaveScreen(&dialog, QStringLiteral("CDlgChStatus"));
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    // A changed line is rewritten in its row; a new one is appended; a removed one keeps its row.
    fax.ChStatus = QStringLiteral("接收中");
    ASSERT_TRUE(CDBChStatus::ModiChStatus(fax));
    // Deletes by card and ChID, here the phone record with RecordID 11. Its row must still read
    // 通话中 after the refresh.
    ASSERT_TRUE(CDBChStatus::DelChStatus(QStringLiteral("C1"), 2));
    ChStatus_s third = Channel(12, 3, 0, "C2", "发送中", "8003", "");
    ASSERT_TRUE(CDBChStatus::AddChStatus(third));
    dialog.RefreshChannels(false);
    // Two old rows plus the appended one: the deleted record still counts.
    ASSERT_EQ(dialog.ChannelList()->GetItemCount(), 3);
    EXPECT_EQ(Row(dialog, 0)[3], QStringLiteral("接收中"));
    EXPECT_EQ(Row(dialog, 1)[3], QStringLiteral("通话中"));
    EXPECT_EQ(Row(dialog, 2), (QStringList{"3", "C2", "传真", "发送中", "8003", ""}));
    // The item data of a row holds its RecordID, 12 here, and not the ChID 3 shown in the first
    // column.
    EXPECT_EQ(dialog.ChannelList()->GetItemData(2), 12);

    // Hidden, the list stays as it was; shown again, it is read afresh.
    dialog.hide();
    third.ChStatus = QStringLiteral("空闲");
    ASSERT_TRUE(CDBChStatus::ModiChStatus(third));
    dialog.RefreshChannels(false);
    EXPECT_EQ(Row(dialog, 2)[3], QStringLiteral("发送中"));
    dialog.show();
    // No RefreshChannels call comes between show() and this check, so showing the dialog has to
    // read the table by itself.
    EXPECT_EQ(Row(dialog, 2)[3], QStringLiteral("空闲"));

    // A failed read leaves the list as it was.
    CClientDBManager::Disconnect();
    // With true the refresh is asked for regardless of visibility, so the failed read is what
    // leaves the three rows alone.
    dialog.RefreshChannels(true);
    EXPECT_EQ(dialog.ChannelList()->GetItemCount(), 3);
}

// Two states of one RecordID update one list row twice: the second wins.
TEST_F(ChStatusTest, ARecordIdTwiceUpdatesOneRowAndTheSecondWins)
{
    CDlgChStatus dialog;
    dialog.show();
    // RecordID 20 comes first and third. The third record rewrites row 0 in all six columns and
    // adds no row, so three records give two rows and 21 stays in row 1.
    dialog.ShowChannels({Channel(20, 1, 0, "C1", "空闲", "8001", ""), Channel(21, 5, 0, "C1", "空闲", "8005", ""),
                         Channel(20, 2, 2, "C2", "通话中", "8002", "9")});
    ASSERT_EQ(dialog.ChannelList()->GetItemCount(), 2);
    EXPECT_EQ(Row(dialog, 0), (QStringList{"2", "C2", "电话", "通话中", "8002", "9"}));
    EXPECT_EQ(Row(dialog, 1)[0], QStringLiteral("5"));
}

} // namespace
