/*
 * Checks three groups of helpers: date text, look-ups in an item tree, and questions put to the
 * folder and block list tables. The date tests compare parsed values and make sure a refused text
 * leaves the output alone. The tree tests run on a small model built afresh by the FolderTree
 * fixture, whose items carry their number under TreeItemDataRole. The table tests extend
 * UserDatabaseTest and fill the tables themselves before asking.
 */
#include "CDBBlack.h"
#include "CDBFolder.h"
#include "DateTimeText.h"
#include "TableChecks.h"
#include "TreeItemData.h"
#include "UserDatabase.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

TEST(DateTimeText, FormattedAndParsedInLocalTime)
{
    // Built without a time zone, so it is local time; the UTC copy below is the same instant and
    // has to be formatted to the same text.
    const QDateTime march(QDate(2010, 3, 7), QTime(9, 5, 0));
    EXPECT_EQ(FormatDateTime(march), "2010-03-07 09:05:00");
    EXPECT_EQ(FormatDateTime(march.toUTC()), "2010-03-07 09:05:00") << "always written in local time";

    // Single digits, leading or repeated blanks and text after the seconds are accepted. The year
    // 1900 is the lowest one allowed, as the refused 1899 below shows.
    const struct {
        const char* text;
        QDateTime time;
    } good[] = {
        {"2010-3-7 9:5:0", march},
        {"2010-03-07 09:05:00", march},
        {" 2010-03-07  09:05:00 extra", march},
        {"1900-01-01 00:00:00", QDateTime(QDate(1900, 1, 1), QTime(0, 0, 0))},
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
    };
    for (const auto& c : good) {
        QDateTime parsed;
        ASSERT_TRUE(ParseDateTime(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.time) << c.text;
    }

    for (const char* bad : {"2010-13-01 00:00:00", "2010-03-07", "1899-12-31 23:59:59", "2010-00-07 00:00:00",
                            "2010-03-32 00:00:00", "2010-03-07 24:00:00", "2010-03-07 00:60:00",
                            "2010-03-07 00:00:60", "2010/03/07 00:00:00", "now", "2010-03-07 -1:00:00"}) {
        // Starting from a real date makes a partly written result visible: a refused text must
        // leave it as it was.
        QDateTime kept = march;
        EXPECT_FALSE(ParseDateTime(bad, kept)) << bad;
        EXPECT_EQ(kept, march) << bad;
    }

    // Empty text means the current time. Taking one reading before the call and one after it
    // brackets the result without relying on an exact value.
    QDateTime now;
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(ParseDateTime("", now));
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}

// Each number of the text is taken at its full size: one past the int range does not wrap into
// its field, and leading zeros do not make a number larger.
TEST(DateTimeText, NumbersPastTheirFieldAreRefusedWhateverTheirLength)
{
    // Rows that are refused leave the six numbers at zero, since the loop doesn't look at them. A
    // sign is judged by the value it gives: -0 and +5 are read as 0 and 5, while -1 as an hour is
    // out of range.
    const struct {
        const char* text;
        bool read;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"2010-4294967297-07 09:05:00", false},          // month 2^32 + 1, which an int wraps to 1
        {"2010-03-07 4294967305:05:00", false},          // hour 2^32 + 9
        {"2010-03-4294967303 09:05:00", false},          // day 2^32 + 7
        {"2010-03-07 09:4294967301:00", false},          // minute 2^32 + 5
        {"2010-03-07 09:05:18446744073709551616", false}, // second 2^64
        {"2010-03-07 09:05:-4294967296", false},         // second -2^32
        {"6305-03-07 09:05:00", true, 6305, 3, 7, 9, 5, 0},
        {"4294969306-03-07 09:05:00", false},            // year 2^32 + 2010
        {"2147483647-12-31 23:59:59", true, 2147483647, 12, 31, 23, 59, 59},
        {"2147483648-01-01 00:00:00", false},            // one past the int range
        {"-2010-03-07 09:05:00", false},
        {"2010--3-07 09:05:00", false},
        {"2010-03-07 -0:+5:00", true, 2010, 3, 7, 0, 5, 0},
        {"0000000000000000000000002010-000000000000000000003-07 000000000000000000009:05:00", true,
         2010, 3, 7, 9, 5, 0},
        {"1900-1-1 0:0:0", true, 1900, 1, 1, 0, 0, 0},
        {"1899-12-31 23:59:59", false},
        {"2010-12-31 23:59:59", true, 2010, 12, 31, 23, 59, 59},
        {"2010-0-31 23:59:59", false},
        {"2010-12-32 23:59:59", false},
        {"2010-12-0 23:59:59", false},
        {"2010-12-31 24:59:59", false},
        {"2010-12-31 23:60:59", false},
        {"2010-12-31 23:59:60", false},
        {"2010-03-07\t\n09:05:00 later", true, 2010, 3, 7, 9, 5, 0},
        {"2010 -03-07 09:05:00", false}, // a blank before a separator ends the reading
        {"2010-03-07 09:05:", false},
    };
    for (const auto& c : cases) {
        // The 77 is a marker: if it is still there after a refusal, the year was not written.
        std::tm fields{};
        fields.tm_year = 77;
        ASSERT_EQ(ParseDateTimeFields(QString::fromLatin1(c.text), fields), c.read) << c.text;
        if (!c.read) {
            EXPECT_EQ(fields.tm_year, 77) << c.text << ": the fields are left as they were";
            // The refused text goes through ParseDateTime as well, so both entry points must agree
            // and keep the caller's value.
            QDateTime kept(QDate(2001, 2, 3), QTime(4, 5, 6));
            EXPECT_FALSE(ParseDateTime(QString::fromLatin1(c.text), kept)) << c.text;
            EXPECT_EQ(kept, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))) << c.text;
            continue;
        }
        // A std::tm counts years from 1900 and months from 0. For the largest year, tm_year is
        // 2147483647 - 1900 = 2147481747, so adding 1900 back still fits an int.
        EXPECT_EQ(fields.tm_year + 1900, c.year) << c.text;
        EXPECT_EQ(fields.tm_mon + 1, c.month) << c.text;
        EXPECT_EQ(fields.tm_mday, c.day) << c.text;
        EXPECT_EQ(fields.tm_hour, c.hour) << c.text;
        EXPECT_EQ(fields.tm_min, c.minute) << c.text;
        EXPECT_EQ(fields.tm_sec, c.second) << c.text;
        // In the C library -1 leaves it to mktime to work out whether daylight saving time
        // applies; 0 would claim that it does not.
        EXPECT_EQ(fields.tm_isdst, -1) << c.text;
    }
}

// root (0) → inbox (1) → received (3) → user folder (30); inbox → second (3, a repeated value);
// outbox (7) at the top beside the root.
class FolderTree : public ::testing::Test
{
protected:
    // The number is stored under TreeItemDataRole and also used as the label. A null parent puts
    // the item at the top level. Either way appendRow hands ownership to the model, so tests must
    // not delete the item.
    QStandardItem* Add(QStandardItem* parent, int data)
    {
        auto* item = new QStandardItem(QString::number(data));
        item->setData(data, TreeItemDataRole);
        if (parent)
            parent->appendRow(item);
        else
            model.appendRow(item);
        return item;
    }
    void SetUp() override
    {
        // The order matters: parents must exist before their children, and received is added
        // before second, so it is the first 3 that a pre-order search meets.
        root = Add(nullptr, 0);
        inbox = Add(root, 1);
        received = Add(inbox, 3);
        user = Add(received, 30);
        second = Add(inbox, 3);
        outbox = Add(nullptr, 7);
    }
    QStandardItemModel model;
    QStandardItem *root, *inbox, *received, *user, *second, *outbox;
};

// The result is the value of the ancestor right below the item with value 0. From user the path is
// 30, 3, 1, 0, which gives 1. An item at the top level returns its own value, and an invalid index
// returns 0.
TEST_F(FolderTree, TopItemData)
{
    EXPECT_EQ(TreeGetTopItemData(user->index()), 1);
    EXPECT_EQ(TreeGetTopItemData(received->index()), 1);
    EXPECT_EQ(TreeGetTopItemData(inbox->index()), 1);
    EXPECT_EQ(TreeGetTopItemData(root->index()), 0);
    EXPECT_EQ(TreeGetTopItemData(outbox->index()), 7);
    EXPECT_EQ(TreeGetTopItemData(QModelIndex()), 0);

    // This path has no 0 in it: 80, 8, 7. The walk ends at the top item 7 and answers with the one
    // below it, 8.
    auto* below = Add(outbox, 8);
    auto* deeper = Add(below, 80);
    EXPECT_EQ(TreeGetTopItemData(deeper->index()), 8) << "without a 0 on the path: the item below the top";
}

TEST_F(FolderTree, FindAndCollect)
{
    EXPECT_EQ(TreeGetItemData(user->index()), 30);
    EXPECT_EQ(TreeGetItemData(QModelIndex()), 0);
    EXPECT_EQ(TreeFindItemByData(model, 3), received->index()) << "the first in pre-order";
    EXPECT_EQ(TreeFindItemByData(model, 7), outbox->index());
    EXPECT_EQ(TreeFindItemByData(model, 0), root->index());
    EXPECT_FALSE(TreeFindItemByData(model, 99).isValid());
    // A search from an index covers that item, its subtree and its later siblings, but does not
    // climb to the parent.
    EXPECT_EQ(TreeFindItemByDataFrom(second->index(), 3), second->index());
    EXPECT_FALSE(TreeFindItemByDataFrom(second->index(), 30).isValid()) << "earlier siblings are not searched";
    EXPECT_EQ(TreeFindItemByDataFrom(received->index(), 7), QModelIndex()) << "the parent's siblings are not searched";
    EXPECT_FALSE(TreeFindItemByDataFrom(QModelIndex(), 3).isValid());

    // An invalid index reads as 0, so a search for 0 in an empty model could mistake it for a hit.
    QStandardItemModel empty;
    EXPECT_FALSE(TreeFindItemByData(empty, 0).isValid());

    QList<int> data{-1};
    // Values are appended after the -1 already there. The walk takes in later siblings of the
    // start, which is why outbox's 7 follows the tree under root.
    TreeCollectItemData(root->index(), data);
    EXPECT_EQ(data, QList<int>({-1, 0, 1, 3, 30, 3, 7}));
    data.clear();
    // Starting lower, the list is received, its child 30 and then the sibling second, giving 3,
    // 30, 3.
    TreeCollectItemData(received->index(), data);
    EXPECT_EQ(data, QList<int>({3, 30, 3}));
    TreeCollectItemData(QModelIndex(), data);
    EXPECT_EQ(data.size(), 3);
}

// Each test starts with exactly three folders. Existing ones are deleted first, so that the fixed
// ids are free and no other parent link can affect a walk.
class TableChecksTest : public UserDatabaseTest
{
protected:
    void SetUp() override
    {
        UserDatabaseTest::SetUp();
        std::vector<FolderInf_s> folders;
        ASSERT_TRUE(CDBFolder::GetFolders(folders));
        for (const FolderInf_s& f : folders)
            ASSERT_TRUE(CDBFolder::DelFolder(f.FolderID));
        // 30 (parent 3), 3 (parent 1), 1 (parent 0); no folder 0 or 99.
        for (const auto& [id, parent] : {std::pair{30, 3}, std::pair{3, 1}, std::pair{1, 0}}) {
            // Folders are added child first: 30 goes in before its parent 3 exists, so AddFolder
            // must accept a parent that is not there yet.
            FolderInf_s f;
            f.FolderID = id;
            f.ParentID = parent;
            f.FolderName = QString::number(id);
            ASSERT_EQ(CDBFolder::AddFolder(f), unsigned(id));
        }
    }
};

// The walk follows parent ids upwards, and a folder counts as inside itself. 30 is inside 0
// through 3 and 1, although no folder 0 is stored, because the parent id alone is compared. An
// unknown folder is inside nothing here.
TEST_F(TableChecksTest, IsFolderInside)
{
    const struct {
        int folder, ancestor;
        bool inside;
    } cases[] = {
        {30, 1, true}, {30, 30, true}, {30, 3, true}, {3, 30, false}, {99, 1, false}, {30, 0, true}, {1, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFolderInside(c.folder, c.ancestor), c.inside) << c.folder << " in " << c.ancestor;
}

TEST_F(TableChecksTest, AFolderCycleEndsTheWalk)
{
    // The row is read first so that only its parent changes. The links then run 30, 3, 1, 30:
    // looking for 99 must end after a round instead of looping, while 1 still reaches 3 by way of
    // 30.
    FolderInf_s top;
    ASSERT_TRUE(CDBFolder::GetFolder(1, top));
    top.ParentID = 30;
    ASSERT_EQ(CDBFolder::ModiFolder(top), 1u);
    EXPECT_FALSE(IsFolderInside(30, 99));
    EXPECT_TRUE(IsFolderInside(1, 3));
}

TEST_F(TableChecksTest, IsNumberBlocked)
{
    EXPECT_FALSE(IsNumberBlocked("5566")) << "empty block list";
    BlackInf_s entry;
    // Blanks around the stored number are ignored, as are those around the number asked for.
    // Beyond that the texts must be equal: 556 and 55667 don't match 5566, and a blank is no
    // substitute for the hyphen.
    entry.BlackNum = " 5566\t";
    ASSERT_TRUE(CDBBlack::AddBlackList(entry));
    entry.BlackNum = "010-8888";
    ASSERT_TRUE(CDBBlack::AddBlackList(entry));
    for (const char* yes : {"5566", "  5566 ", "010-8888\n"})
        EXPECT_TRUE(IsNumberBlocked(yes)) << yes;
    for (const char* no : {"556", "55667", "", "010 8888"})
        EXPECT_FALSE(IsNumberBlocked(no)) << no;
}

} // namespace
