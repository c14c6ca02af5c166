// Several changes as one: stored together on Commit, all gone when the transaction ends without.
#include "CDBBlack.h"
#include "CDBTransaction.h"
#include "FullDisk.h"
#include "TableTestBase.h"

#include <cerrno>
#include <cstring>

namespace {

class CDBTransactionTest : public TableTestBase
{
protected:
    static int Rows() { return Scalar("SELECT count(*) FROM TCBlacklist;"); }
    static void Add(int id)
    {
        BlackInf_s black;
        black.BlackID = id;
        black.BlackNum = QStringLiteral("555%1").arg(id);
        EXPECT_TRUE(CDBBlack::AddBlackList(black));
    }
};

} // namespace

TEST_F(CDBTransactionTest, ChangesAreStoredTogetherOrNotAtAll)
{
    const int before = Rows();
    {
        CDBTransaction transaction;
        ASSERT_TRUE(transaction.IsOpen());
        Add(1);
        Add(2);
        EXPECT_EQ(Rows(), before + 2); // seen inside
    }
    EXPECT_EQ(Rows(), before);
    {
        CDBTransaction transaction;
        Add(3);
        EXPECT_TRUE(transaction.Commit());
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(Rows(), before + 1);
}

TEST(CDBTransactionWithoutDatabase, DoesNotOpen)
{
    CClientDBManager::Disconnect();
    CDBTransaction transaction;
    EXPECT_FALSE(transaction.IsOpen());
    EXPECT_FALSE(transaction.Commit());
}

// The disk fills inside a transaction: the change that meets it is refused, and the engine ends
// the transaction itself. The commit after it stores nothing, and the reason left to tell is
// still the full disk, not that no transaction was left to commit.
TEST(CDBTransactionOnAFullDisk, TheRefusalInsideKeepsItsReasonThroughTheCommit)
{
    FullDisk disk(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("full")));
    const auto rows = [] {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        return CClientDBManager::ExecScalar("SELECT count(*) FROM TCBlacklist;");
    };
    const int before = rows();
    {
        CDBTransaction transaction;
        ASSERT_TRUE(transaction.IsOpen());
        ASSERT_TRUE(disk.Fill());
        BlackInf_s black;
        black.BlackID = 1;
        black.BlackNum = QStringLiteral("5550001");
        EXPECT_FALSE(CDBBlack::AddBlackList(black));
        ASSERT_TRUE(CClientDBManager::LastErrorIsNoSpace()) << CClientDBManager::LastErrorText().toStdString();
        const QString refusal = CClientDBManager::LastErrorText();
        EXPECT_FALSE(transaction.Commit());
        EXPECT_TRUE(CClientDBManager::LastErrorIsNoSpace()) << CClientDBManager::LastErrorText().toStdString();
        EXPECT_EQ(CClientDBManager::LastErrorText(), refusal);
    }
    disk.Free();
    EXPECT_EQ(rows(), before);
    CClientDBManager::Disconnect();
}

// Once the engine has ended the transaction (a change met a full disk), a later change, with room
// given back, is not run: it would be stored on its own while the change before the refusal is
// gone. The reason left to tell stays the full disk. After the object ends, changes run again.
TEST(CDBTransactionOnAFullDisk, NoChangeRunsOutsideTheTransactionTheEngineEnded)
{
    FullDisk disk(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("full")));
    // The stored numbers by their first four digits.
    const auto numbers = [] {
        std::vector<BlackInf_s> blacks;
        CDBBlack::GetBlackLists(blacks);
        std::vector<std::string> stored;
        for (const BlackInf_s& black : blacks)
            stored.push_back(black.BlackNum.left(4).toStdString());
        return stored;
    };
    const auto add = [](const char* number, int length = 4) {
        BlackInf_s black;
        black.BlackNum = QString::fromLatin1(number).leftJustified(length, QLatin1Char('0'));
        return CDBBlack::AddBlackList(black);
    };
    // A row over many pages: its deletion has pages of its own to write.
    ASSERT_TRUE(add("5551", 8000));
    BlackInf_s first;
    ASSERT_TRUE(CDBBlack::GetBlackListByNum(QStringLiteral("5551").leftJustified(8000, QLatin1Char('0')), first));
    {
        CDBTransaction transaction;
        ASSERT_TRUE(transaction.IsOpen());
        EXPECT_TRUE(add("5552"));
        ASSERT_TRUE(disk.Fill());
        EXPECT_FALSE(CDBBlack::DelBlackList(first.BlackID));
        EXPECT_FALSE(transaction.IsOpen());
        disk.Free();
        EXPECT_FALSE(add("5553"));
        EXPECT_FALSE(CDBBlack::DelBlackList(first.BlackID));
        EXPECT_TRUE(CClientDBManager::LastErrorIsNoSpace()) << CClientDBManager::LastErrorText().toStdString();
        EXPECT_EQ(numbers(), std::vector<std::string>{"5551"});
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(numbers(), std::vector<std::string>{"5551"});
    EXPECT_TRUE(add("5554"));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"5551", "5554"}));
    CClientDBManager::Disconnect();
}
