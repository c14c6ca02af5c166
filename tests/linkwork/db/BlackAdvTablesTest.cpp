// The block list and the advertisements.
#include "CDBAdv.h"
#include "CDBBlack.h"
#include "TableTestBase.h"

#include <QDir>

namespace {

using BlackListTableTest = TableTestBase;
using AdvTableTest = TableTestBase;

TEST_F(BlackListTableTest, TheEngineNumbersTheEntriesAndNumbersReadBackAsEntered)
{
    BlackInf_s black;
    black.BlackID = 500; // not written
    black.BlackNum = QString::fromUtf8("010'8888=1 分机");
    black.Remark = Awkward();
    ASSERT_TRUE(CDBBlack::AddBlackList(black));
    // The same number may be entered twice; each call makes a row with its own id.
    ASSERT_TRUE(CDBBlack::AddBlackList(black));
    // The id given by the engine is not handed back in the record; a caller has to read the list
    // to learn it.
    EXPECT_EQ(black.BlackID, 500);

    std::vector<BlackInf_s> list(4);
    ASSERT_TRUE(CDBBlack::GetBlackLists(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0].BlackID, list[1].BlackID);
    EXPECT_NE(list[0].BlackID, 500);
    for (const BlackInf_s& b : list) {
        EXPECT_EQ(b.BlackNum, black.BlackNum);
        EXPECT_EQ(b.Remark, black.Remark);
    }

    BlackInf_s found;
    // Two rows hold this number, so only the number is checked here, not which of the two was
    // found.
    ASSERT_TRUE(CDBBlack::GetBlackListByNum(black.BlackNum, found));
    EXPECT_EQ(found.BlackNum, black.BlackNum);
    ASSERT_TRUE(CDBBlack::GetBlackList(list[1].BlackID, found));
    EXPECT_EQ(found.BlackID, list[1].BlackID);

    BlackInf_s untouched{3, "u", "u"};
    // Pasted into a statement between quotes, this text would make the condition true for every
    // row. Treated as a value it equals no stored number, so the lookup fails.
    EXPECT_FALSE(CDBBlack::GetBlackListByNum("' OR '1'='1", untouched));
    EXPECT_FALSE(CDBBlack::GetBlackList(9999, untouched));
    EXPECT_EQ(untouched.BlackID, 3);
    EXPECT_EQ(untouched.BlackNum, QString("u"));
}

TEST_F(BlackListTableTest, ChangesFollowTheId)
{
    // The braces fill BlackID, BlackNum and Remark by position, so reordering the members of the
    // struct would break these initialisers.
    BlackInf_s black{0, "123", ""};
    ASSERT_TRUE(CDBBlack::AddBlackList(black));
    std::vector<BlackInf_s> list;
    ASSERT_TRUE(CDBBlack::GetBlackLists(list));
    ASSERT_EQ(list.size(), 1u);

    // The number changes as well, so the row can only be matched by the id read from the list.
    BlackInf_s changed{list[0].BlackID, "456", "changed"};
    ASSERT_TRUE(CDBBlack::ModiBlackList(changed));
    BlackInf_s read;
    ASSERT_TRUE(CDBBlack::GetBlackListByNum("456", read));
    EXPECT_EQ(read.Remark, QString("changed"));

    ASSERT_TRUE(CDBBlack::DelBlackList(changed.BlackID));
    ASSERT_TRUE(CDBBlack::GetBlackLists(list));
    EXPECT_TRUE(list.empty());
}

AdvInf_s Adv(int id, int type, const QString& content)
{
    // Content is kept exactly as given; cutting it down to the file name is left to AddAdv and
    // ModiAdv.
    AdvInf_s a;
    a.ID = id;
    a.Type = type;
    a.Content = content;
    a.Remark = "r'1";
    a.Data = QString::fromUtf8("数据=");
    return a;
}

TEST_F(AdvTableTest, OnlyTheFileNameIsStoredAndItReadsBackUnderTheAdvertisementFolder)
{
    // The trailing slash stays in the result, so the expected path is simply folder + stored name.
    // TOVIFAX_HOME must be set before this runs.
    const QString folder = QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath("Data/Advertisement/");
    // Both slash and backslash separate folders, whatever the platform: mixed\dir/sub\a3.gif is
    // cut after its last backslash and leaves a3.gif.
    const struct
    {
        int id;
        const char* content;
        const char* stored;
    } cases[] = {
        {1, "/home/u/.local/Users/x/Fax/Receive/a1.swf", "a1.swf"},
        {2, "C:\\Program Files\\Tovi\\Fax\\Receive\\a2.swf", "a2.swf"},
        {3, "mixed\\dir/sub\\a3.gif", "a3.gif"},
        {4, "a4.png", "a4.png"},
        {5, "../../../etc/a5.png", "a5.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        AdvInf_s adv = Adv(c.id, 0, c.content);
        ASSERT_TRUE(CDBAdv::AddAdv(adv));
        AdvInf_s read;
        ASSERT_TRUE(CDBAdv::GetAdvByRecID(c.id, read));
        EXPECT_EQ(read.Content, folder + c.stored);
        EXPECT_EQ(read.Type, 0);
        EXPECT_EQ(read.Remark, adv.Remark);
        EXPECT_EQ(read.Data, adv.Data);
        // The column is read by direct SQL because GetAdvByRecID puts the folder in front, which
        // would hide what is really stored.
        const std::string sql = "SELECT Content FROM TCAdvertisement WHERE ID = " + std::to_string(c.id) + ";";
        EXPECT_EQ(StoredText(sql.c_str()), QString(c.stored));
    }
}

TEST_F(AdvTableTest, ANameThatIsNoFileIsRefused)
{
    // Once the folders are cut off, only .. or . is left, as with C:\ads\. which leaves a single
    // dot.
    for (const char* content : {"..", "/tmp/..", "C:\\ads\\."}) {
        SCOPED_TRACE(content);
        AdvInf_s adv = Adv(1, 0, content);
        EXPECT_FALSE(CDBAdv::AddAdv(adv));
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM TCAdvertisement;"), 0);
    AdvInf_s good = Adv(1, 0, "a.swf");
    ASSERT_TRUE(CDBAdv::AddAdv(good));
    AdvInf_s bad = Adv(1, 0, "..");
    // A change is checked like an addition, and the refused one must leave a.swf in the row.
    EXPECT_FALSE(CDBAdv::ModiAdv(bad));
    EXPECT_EQ(StoredText("SELECT Content FROM TCAdvertisement;"), QString("a.swf"));
}

TEST_F(AdvTableTest, ListsByTypeAndChangesByIdOverAReadBackRecord)
{
    AdvInf_s a = Adv(1, 0, "a.swf");
    AdvInf_s b = Adv(2, 1, "b.swf");
    ASSERT_TRUE(CDBAdv::AddAdv(a));
    ASSERT_TRUE(CDBAdv::AddAdv(b));
    // Id 2 is taken, so the addition fails although type and file name are new.
    AdvInf_s duplicate = Adv(2, 0, "c.swf");
    EXPECT_FALSE(CDBAdv::AddAdv(duplicate));

    std::vector<AdvInf_s> list(3);
    // No advertisement has type 7: the call still succeeds and empties the list of its three blank
    // elements.
    ASSERT_TRUE(CDBAdv::GetAdvByRecType(7, list));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(CDBAdv::GetAdvByRecType(1, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ID, 2);

    // A record as read carries the folder in front; storing it back keeps the bare name.
    AdvInf_s read = list[0];
    read.Content = "/new/place/b2.swf";
    ASSERT_TRUE(CDBAdv::ModiAdv(read));
    ASSERT_TRUE(CDBAdv::GetAdvByRecID(2, read));
    // The record now holds the advertisement folder plus b2.swf. Storing it unchanged must give
    // b2.swf again, so repeated reading and saving never lengthens the name.
    ASSERT_TRUE(CDBAdv::ModiAdv(read));
    EXPECT_EQ(StoredText("SELECT Content FROM TCAdvertisement WHERE ID = 2;"), QString("b2.swf"));

    ASSERT_TRUE(CDBAdv::DelAdv(1));
    ASSERT_TRUE(CDBAdv::GetAdvs(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ID, 2);
}

} // namespace
