/*
 * Checks the handling of recipient lists, in which items such as Sales[5566:12] or a bare 5566:12
 * are separated by semicolons. The tests start with the rule for a single number, go on to the
 * check of a whole list and to the conversions to and from the form 5566:12|7788, and finish with
 * look-ups and appending. User and Contact build the address entries that the look-ups are given.
 */
#include "RecipientList.h"

#include <gtest/gtest.h>

namespace {

UserInfo_s User(int id, const char* name, const char* tel, const char* ext)
{
    UserInfo_s u;
    u.SUserID = id;
    u.SUserName = QString::fromUtf8(name);
    u.FaxTel = tel;
    u.FaxExt = ext;
    return u;
}

ContactInfo_s Contact(const char* name, const char* tel, const char* ext)
{
    ContactInfo_s c;
    c.SName = QString::fromUtf8(name);
    c.FaxTel = tel;
    c.FaxExt = ext;
    return c;
}

// The rule takes more than digits: a leading plus, dial characters such as # and commas, one
// decimal point, and an exponent with digits on both sides. So 12e3 passes while e12 and 12e
// don't, and # may stand alone but + may not.
TEST(RecipientList, NumberRule)
{
    for (const char* yes : {"+8621", "5566#,,*", "#", "1.5", "12e3", "1e2-"})
        EXPECT_TRUE(IsFaxNumberText(yes)) << yes;
    for (const char* no : {"021-5566", ".", "+", "e12", "12e", "1.2.3", "12 34", "", "55:66", "55a6"})
        EXPECT_FALSE(IsFaxNumberText(no)) << no;
}

// Empty items are skipped and text after the closing bracket is ignored. A bare number allows no
// blanks around it, though a name before a bracket may contain one. One bad item refuses the whole
// list.
TEST(RecipientList, CheckRecipientList)
{
    const struct {
        const char* list;
        bool valid;
    } cases[] = {
        {"", true},
        {"Sales[5566:12];", true},
        {"5566;5567:8;", true},
        {";;5566;;", true},
        {"Sales[5566]abc", true},
        {"销售 部[5566#]", true},
        {"Sales", false},
        {"Sales[]", false},
        {"Sales[:12]", false},
        {"5566 ;", false},
        {" 5566;", false},
        {"5566:12:3", false},
        {"Sales[55a6]", false},
        {"Sales[5566:1 2]", false},
        {"5566;Sales[55a6];7788", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRecipientList(QString::fromUtf8(c.list)), c.valid) << c.list;
}

TEST(RecipientList, RecipientsToNumberList)
{
    // The stale pair must be gone afterwards, as the output is replaced and not extended. Names
    // are dropped, order is kept and the repeated 9911 stays in twice.
    std::vector<StringPair> pairs{{"stale", ""}};
    EXPECT_EQ(RecipientsToNumberList("Sales[5566:12];Office[7788];9911;9911", pairs), "5566:12|7788|9911|9911");
    const std::vector<StringPair> expected{{"5566", "12"}, {"7788", ""}, {"9911", ""}, {"9911", ""}};
    EXPECT_EQ(pairs, expected);

    // A bad item first, last or in the middle discards everything, including the good numbers
    // before it.
    for (const char* bad : {"Sales;5566;", "5566;7788;Sales[x];", "5566;7788:ab;9911"}) {
        pairs = {{"stale", ""}};
        EXPECT_EQ(RecipientsToNumberList(bad, pairs), "") << bad;
        EXPECT_TRUE(pairs.empty()) << bad;
    }
    pairs = {{"stale", ""}};
    EXPECT_EQ(RecipientsToNumberList("", pairs), "");
    EXPECT_TRUE(pairs.empty());
}

TEST(RecipientList, NumberListToRecipients)
{
    // 5566:12 belongs to a user and to a contact, and the user's name has to win. The extension is
    // part of the match, so 5566 alone finds neither and stays a bare number, while 7788: counts
    // as having no extension.
    const std::vector<UserInfo_s> users{User(12, "Sales", "5566", "12")};
    const std::vector<ContactInfo_s> contacts{Contact("Office", "7788", ""), Contact("Sales copy", "5566", "12")};
    const struct {
        const char* list;
        const char* display;
    } cases[] = {
        {"5566:12|7788|9911", "Sales[5566:12];Office[7788];9911;"},
        {" |5566| ", "5566;"},
        {"", ""},
        {"||7788||", "Office[7788];"},
        {"7788:", "Office[7788];"},
        {"9911:3", "9911:3;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberListToRecipients(users, contacts, c.list), QString::fromUtf8(c.display)) << c.list;

    // With neither users nor contacts, the list is only trimmed at its ends and keeps its |
    // separators.
    EXPECT_EQ(NumberListToRecipients({}, {}, "  5566|7788| "), "5566|7788|");
    EXPECT_EQ(NumberListToRecipients({}, contacts, "5566:12"), "Sales copy[5566:12];");
}

TEST(RecipientList, NumbersOfLocalUsers)
{
    const std::vector<UserInfo_s> users{User(12, "Sales", "5566", ""), User(13, "Office", "7788", "1"),
                                        User(14, "No fax", "", "")};
    // This is a search for the user's number within the text, not a comparison of items, so 5566
    // is found inside 855667. User 14 has to be skipped, since an empty number is contained in
    // every text.
    EXPECT_TRUE(ContainsLocalUserNumber(users, "855667"));
    EXPECT_TRUE(ContainsLocalUserNumber(users, " Front[7788:1]; "));
    EXPECT_FALSE(ContainsLocalUserNumber(users, "7788:2"));
    EXPECT_FALSE(ContainsLocalUserNumber(users, "9911")) << "a user without a number matches nothing";
    EXPECT_FALSE(ContainsLocalUserNumber({}, "5566"));

    // Here name, number and extension must each be equal, with their case and leading zeros: 01 is
    // not 1. The answer for no match is -1.
    EXPECT_EQ(FindUserIdByAddress("Office", "7788", "1", users), 13);
    EXPECT_EQ(FindUserIdByAddress("Office", "7788", "01", users), -1);
    EXPECT_EQ(FindUserIdByAddress("office", "7788", "1", users), -1);
    EXPECT_EQ(FindUserIdByAddress("Sales", "5566", "", users), 12);
}

// An address is in the list only if number and extension both match a whole item, so 0105 is not
// found in 01051. Names and blanks around an item don't count.
TEST(RecipientList, AnAddressJoinsAListOnce)
{
    struct Case {
        const char* list;
        const char* number;
        const char* ext;
        bool has;
        const char* appended;   // the list with "0105:9" appended
    };
    const Case cases[] = {
        {"", "0105", "", false, "0105:9;"},
        {"0105", "0105", "", true, "0105;0105:9;"},
        {"张三[0105];", "0105", "", true, "张三[0105];0105:9;"},
        {" 0105:9 ;", "0105", "9", true, " 0105:9 ;0105:9;"},
        {"Sales[5566:12];0105", "0105", "9", false, "Sales[5566:12];0105;0105:9;"},
        {"Sales[5566:12];0105 ", "5566", "12", true, "Sales[5566:12];0105 ;0105:9;"},
        {"Sales[5566:12];", "5566", "", false, "Sales[5566:12];0105:9;"},
        {"01051", "0105", "", false, "01051;0105:9;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(HasRecipientAddress(c.list, c.number, c.ext), c.has);
        QString list = c.list;
        // Appending adds the missing semicolon after the last item and one at the end. It doesn't
        // look for duplicates: the fourth row ends with 0105:9 twice, so a caller that wants it
        // once must ask HasRecipientAddress first.
        AppendRecipientItem(list, "0105:9");
        EXPECT_EQ(list, QString::fromUtf8(c.appended));
    }
}

} // namespace
