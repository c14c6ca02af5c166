/*
 * Checks the text forms of fax recipients: building "name[number:ext]", taking it apart again,
 * splitting a pair at its colon, and listing the numbers of a fax. The tests run through tables of
 * inputs and expected results. Output arguments start out as "stale", so a function that leaves
 * one unset is caught.
 */
#include "RecipientText.h"

#include <gtest/gtest.h>

// The brackets appear only with a name and the colon only with an extension.
TEST(RecipientText, MakeRecipient)
{
    const struct {
        const char* name;
        const char* number;
        const char* ext;
        const char* item;
    } cases[] = {
        {"Sales", "5566", "12", "Sales[5566:12]"},
        {"Sales", "5566", "", "Sales[5566]"},
        {"", "5566", "12", "5566:12"},
        {"", "5566", "", "5566"},
        {"销售 部", "5566", "", "销售 部[5566]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeRecipient(QString::fromUtf8(c.name), c.number, c.ext), QString::fromUtf8(c.item)) << c.item;
}

TEST(RecipientText, ParseRecipientItem)
{
    // A refused item still fills in what was read before the error: "Sales[55:66" has no closing
    // bracket, yet name and number come back as "Sales" and "55". A bare "5566:12", which
    // MakeRecipient makes when there is no name, is refused here.
    const struct {
        const char* item;
        const char* name;
        const char* number;
        const char* ext;
        bool ok;
    } cases[] = {
        {"Sales[5566:12]", "Sales", "5566", "12", true},
        {"Sales[5566]", "Sales", "5566", "", true},
        {"[5566]", "", "5566", "", true},
        {"Sales[5566]x", "Sales", "5566", "", false},
        {"5566:12", "", "", "", false},
        {"Sales[5566", "Sales", "", "", false},
        {"Sales[55:66", "Sales", "55", "", false},
        {"", "", "", "", true},
        {"Sales[5566:1:2]", "Sales", "5566", "1:2", true},
        {"A B[1]", "A B", "1", "", true},
    };
    for (const auto& c : cases) {
        QString name = "stale", number = "stale", ext = "stale";
        EXPECT_EQ(ParseRecipientItem(c.item, name, number, ext), c.ok) << c.item;
        EXPECT_EQ(name, c.name) << c.item;
        EXPECT_EQ(number, c.number) << c.item;
        EXPECT_EQ(ext, c.ext) << c.item;
    }
}

TEST(RecipientText, ColonPairs)
{
    EXPECT_EQ(JoinColonPair("5566", ""), "5566");
    EXPECT_EQ(JoinColonPair("5566", "12"), "5566:12");
    const struct {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"5566:12:3", "5566", "12:3"},
        {"", "", ""},
        {"5566", "5566", ""},
        {":12", "", "12"},
        {"5566:", "5566", ""},
    };
    for (const auto& c : cases) {
        QString first = "stale", second = "stale";
        SplitColonPair(c.text, first, second);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST(RecipientText, AFaxIsNamedByAllItsNumbers)
{
    // Targets come first, then copies, split at the bar, trimmed and without empty or repeated
    // entries. In the fourth row "111" among the copies is dropped because the targets have it
    // already.
    const struct {
        const char* targets;
        const char* copies;
        const char* told;
    } cases[] = {
        {"01011110006", "01011110007", "01011110006、01011110007"},
        {"111|222", "", "111、222"},
        {"", "333", "333"},
        {"111|222:12", "333|111", "111、222:12、333"},
        {"111||222 ", " 222|", "111、222"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        Record_s fax;
        fax.TargetNum = QString::fromUtf8(c.targets);
        fax.CCNum = QString::fromUtf8(c.copies);
        EXPECT_EQ(FaxNumbersText(fax), QString::fromUtf8(c.told)) << c.targets << " / " << c.copies;
    }
}
