// Several changes as one: stored together on Commit, all gone when the transaction ends without.
#include "CDBBlack.h"
#include "CDBTransaction.h"
#include "TableTestBase.h"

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
