/*
 * Checks the functions that turn an approval flow from its stored form, such as U12&(U13|U20),
 * into text with names and numbers, and back again, along with the checks on that text. The table
 * tests feed each row to the function under test with the fixed lists from Users() and Badges().
 * Where a row has a seal flag, it picks the badge variant over the audit variant, so both share
 * one loop. Smaller tests cover single terms, single holder items and seal look-ups. Only
 * SealNameTest stores a seal through CDBBadge; the other tests work on values in memory.
 */
#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "UserDatabase.h"

#include <gtest/gtest.h>

namespace {

// Users: Sales (12, 5566, ext 1), Office (13, 7788), Front (20, 9911, ext 3), Demo Two (21, 8899:
// a name with a space, which a flow's text loses). Seals: 5 Finance, 6 Legal.
std::vector<UserInfo_s> Users()
{
    // Office and Demo Two get no extension, so their display form has no colon: Office[7788]
    // against Sales[5566:1].
    std::vector<UserInfo_s> users(4);
    users[0].SUserID = 12, users[0].SUserName = "Sales", users[0].FaxTel = "5566", users[0].FaxExt = "1";
    users[1].SUserID = 13, users[1].SUserName = "Office", users[1].FaxTel = "7788";
    users[2].SUserID = 20, users[2].SUserName = "Front", users[2].FaxTel = "9911", users[2].FaxExt = "3";
    users[3].SUserID = 21, users[3].SUserName = "Demo Two", users[3].FaxTel = "8899";
    return users;
}

std::vector<BadgeList_s> Badges()
{
    std::vector<BadgeList_s> badges(2);
    badges[0].BadgeID = 5, badges[0].BadgeName = "Finance";
    badges[1].BadgeID = 6, badges[1].BadgeName = "Legal";
    return badges;
}

// Decodes a table literal as UTF-8, which the arrow between two steps needs. Expected values go
// through it too, so both sides of a comparison are decoded alike.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// An unknown user id is shown as its bare number with a semicolon, so U99 becomes 99; and the rest
// of the flow is still converted. In a seal flow an unknown seal loses its bracket, as U12B7
// shows, while a term with no B part stays as stored. U1&U12 makes sure that the short id is not
// replaced inside the longer one.
TEST(ApprovalFlow, ToDisplay)
{
    const struct {
        bool seal;
        const char* flow;
        const char* display;
    } cases[] = {
        {false, "U12&(U13|U20)", "Sales[5566:1]&(Office[7788]|Front[9911:3])"},
        {false, "U12→U99", "Sales[5566:1]→99;"},
        {false, "U1&U12", "1;&Sales[5566:1]"},
        {false, "U12&U12", "Sales[5566:1]&Sales[5566:1]"},
        {false, "U21", "Demo Two[8899]"},
        {false, "", ""},
        {true, "U12B5→U13B6", "Sales[5566:1][Finance]→Office[7788][Legal]"},
        {true, "U12B7", "Sales[5566:1]"},
        {true, "U12", "U12"},
        {true, "U99B5|U13B6", "99;|Office[7788][Legal]"},
    };
    for (const auto& c : cases) {
        const QString display = c.seal ? BadgeFlowToDisplay(Badges(), Users(), U(c.flow)) : AuditFlowToDisplay(Users(), U(c.flow));
        EXPECT_EQ(display, U(c.display)) << c.flow;
    }
    // With no users to look up, the flow comes back unchanged instead of as bare numbers.
    EXPECT_EQ(AuditFlowToDisplay({}, "U12"), "U12");
    EXPECT_EQ(BadgeFlowToDisplay(Badges(), {}, "U12B5"), "U12B5");
}

// Conversion ends at the first step that holds an item it can't resolve, and that step adds
// nothing. Sales → Nobody → Front therefore gives U12→, with the arrow already written and Front
// not reached, and a seal step whose second holder has no seal gives an empty result. Arrows at
// the outer ends are dropped when the conversion succeeds. Name and number must belong to the same
// user: Demo Two[7788] fails because 7788 is Office's number.
TEST(ApprovalFlow, ToIds)
{
    const struct {
        bool seal;
        const char* display;
        const char* flow;
    } cases[] = {
        {false, "Sales[5566:1] & Office[7788] → Front[9911:3]", "U12&U13→U20"},
        {false, "Sales[5566:1] → Nobody[1234] → Front[9911:3]", "U12→"},
        {false, "Nobody[1234]", ""},
        {false, "(Sales[5566:1]|Office[7788])&Front[9911:3]", "(U12|U13)&U20"},
        {false, "→ Sales[5566:1] →", "U12"},
        {false, "Sales[5566:1] → Demo Two[8899]", "U12→U21"},
        {false, "Demo Two[7788]", ""},
        {false, "", ""},
        {true, "Sales[5566:1][Finance] → Office[7788][Legal]", "U12B5→U13B6"},
        {true, "Sales[5566:1][Audit]", ""},
        {true, "Sales[5566:1][Finance] → Nobody[1][Legal]", "U12B5→"},
        {true, "Sales[5566:1][Finance] & Office[7788]", ""},
        {true, "Demo Two[8899][Legal]", "U21B6"},
    };
    for (const auto& c : cases) {
        const QString flow = c.seal ? BadgeFlowToIds(U(c.display), Users(), Badges()) : AuditFlowToIds(U(c.display), Users());
        EXPECT_EQ(flow, U(c.flow)) << c.display;
    }
}

// Operators need an item on both sides, brackets must balance and hold something, and an empty
// flow is valid. The two variants differ on unknown names: the audit check refuses Nobody[1234],
// while the badge check accepts Nobody[1234][Finance] and insists only that the seal is known.
// Passing the badge check thus doesn't mean that BadgeFlowToIds can resolve the holder.
TEST(ApprovalFlow, Checks)
{
    const struct {
        bool seal;
        const char* flow;
        bool valid;
    } cases[] = {
        {false, "Sales[5566:1] & (Office[7788] | Front[9911:3])", true},
        {false, "Sales[5566:1] → Office[7788]|Front[9911:3]", true},
        {false, "((Sales[5566:1]))", true},
        {false, "Sales[5566:1] →", false},
        {false, "→ Sales[5566:1]", false},
        {false, "Sales[5566:1] →→ Office[7788]", false},
        {false, "Sales[5566:1] &", false},
        {false, "& Sales[5566:1]", false},
        {false, "Sales[5566:1] && Office[7788]", false},
        {false, "(Sales[5566:1]", false},
        {false, "Sales[5566:1])", false},
        {false, "Sales[5566:1] & ()", false},
        {false, "Sales[5566:1](Office[7788])", false},
        {false, "Sales[5566:1][Finance]", false},
        {false, "Sales Desk[5566:1]", false},
        {false, "Demo Two[8899] | Office[7788]", true},
        {false, "Sales[5566:1]x", false},
        {false, "Nobody[1234]", false},
        {true, "Sales[5566:1][Finance] | Office[7788][Finance]", true},
        {true, "Sales[5566:1][Finance] → Office[7788][Legal] & Front[9911:3][Finance]", true},
        {true, "Sales[5566:1]", false},
        {true, "Nobody[1234][Finance]", true},
        {true, "Sales[5566:1][Audit]", false},
        {true, "Sales[5566:1][Finance] |", false},
        {true, "Sales[5566:1][Finance][Legal]", false},
        {false, "", true},
        {true, "", true},
    };
    for (const auto& c : cases) {
        const bool valid = c.seal ? CheckBadgeFlow(U(c.flow), Users(), Badges()) : CheckAuditFlow(U(c.flow), Users());
        EXPECT_EQ(valid, c.valid) << c.flow;
    }
}

// A step that is too long has to make the whole check fail. The cases pin 1000 terms as accepted
// and 4097 as refused; the last one shows that a good first step doesn't rescue a flow whose
// second step is too long.
TEST(ApprovalFlow, LongStepsAreRefusedNotCut)
{
    // Counting starts at 1 because the text already holds one term: step(3) gives
    // Office[7788]|Office[7788]|Office[7788].
    const auto step = [](int terms) {
        QString text = "Office[7788]";
        for (int i = 1; i < terms; i++)
            text += "|Office[7788]";
        return text;
    };
    EXPECT_TRUE(CheckAuditFlow(step(1000), Users()));
    EXPECT_FALSE(CheckAuditFlow(step(4097), Users()));
    EXPECT_FALSE(CheckAuditFlow(step(1000) + U("→") + step(4097), Users()));
}

// Building an item leaves out the colon when the extension is empty and the second bracket when
// the seal is empty, but the number's brackets stay even without a name.
TEST(ApprovalFlow, SealHolderItems)
{
    EXPECT_EQ(MakeBadgeHolderItem("Office", "7788", "", "Legal"), "Office[7788][Legal]");
    EXPECT_EQ(MakeBadgeHolderItem("Sales", "5566", "1", "Finance"), "Sales[5566:1][Finance]");
    EXPECT_EQ(MakeBadgeHolderItem("", "5566", "", ""), "[5566]");
    EXPECT_EQ(MakeBadgeHolderItem("Sales", "5566", "1", ""), "Sales[5566:1]");

    const struct {
        const char* item;
        const char* name;
        const char* number;
        const char* ext;
        const char* seal;
        bool ok;
    } cases[] = {
        {"Office[7788][Legal]", "Office", "7788", "", "Legal", true},
        {"Sales[5566:1][Finance]", "Sales", "5566", "1", "Finance", true},
        {"Sales[5566:1]", "Sales", "5566", "1", "kept", false},
        {"Sales[5566:1][Finance]x", "Sales", "5566", "1", "Finance", false},
        {"Sales[5566:1][Finance", "Sales", "5566", "1", "kept", false},
        {"Sales", "", "", "", "kept", false},
        {"", "", "", "", "kept", true},
    };
    for (const auto& c : cases) {
        // The seeds show which outputs are written. Name, number and extension are overwritten in
        // each row, also when parsing fails, whereas the seal keeps its old value unless a closed
        // second bracket is found. Trailing text, as in Sales[5566:1][Finance]x, fills all four
        // outputs and still returns false, so callers must go by the return value.
        QString name = "x", number = "x", ext = "x", seal = "kept";
        EXPECT_EQ(ParseBadgeHolderItem(c.item, name, number, ext, seal), c.ok) << c.item;
        EXPECT_EQ(name, c.name) << c.item;
        EXPECT_EQ(number, c.number) << c.item;
        EXPECT_EQ(ext, c.ext) << c.item;
        EXPECT_EQ(seal, c.seal) << c.item;
    }
}

// A term must not match the front of a longer id: U1 is passed over in U10 and U12, and U12B5 in
// U12B56. No separator is needed before it, so U10U1 becomes U10X. Repeated terms are all
// replaced, and an empty term changes nothing.
TEST(ApprovalFlow, ReplaceFlowItem)
{
    const struct {
        const char* text;
        const char* term;
        const char* result;
    } cases[] = {
        {"U1&U12", "U1", "X&U12"},
        {"U1", "U1", "X"},
        {"", "U1", ""},
        {"U12B5|U12B56", "U12B5", "X|U12B56"},
        {"U1&U1", "U1", "X&X"},
        {"U1&U1", "", "U1&U1"},
        {"U10U1", "U1", "U10X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceFlowItem(c.text, c.term, "X"), c.result) << c.text;
}

TEST(ApprovalFlow, SealLookUps)
{
    // Names compare with their case, and -1 stands for no match, the empty name included.
    EXPECT_EQ(FindBadgeIdByName("Legal", Badges()), 6);
    EXPECT_EQ(FindBadgeIdByName("legal", Badges()), -1);
    EXPECT_EQ(FindBadgeIdByName("", Badges()), -1);

    QStringList names{"first"};
    // Names are appended, so the caller's earlier entries stay. The empty part and the unknown id
    // 7 are skipped, the blank before the last 5 is ignored, and the repeated seal is listed
    // twice.
    BadgeIdsToNames("5||7|6| 5", Badges(), names);
    EXPECT_EQ(names, QStringList({"first", "Finance", "Legal", "Finance"}));
    BadgeIdsToNames("", Badges(), names);
    EXPECT_EQ(names.size(), 4);
}

using SealNameTest = UserDatabaseTest;

// The id is read back from the stored row rather than taken as the 5 set here. As the table holds
// exactly one seal, the next higher id is sure to be absent and must give an empty name.
TEST_F(SealNameTest, NamesComeFromTheSealTable)
{
    BadgeList_s finance;
    finance.BadgeID = 5;
    finance.BadgeName = U("财务章");
    finance.Path = "f.ksb";
    ASSERT_TRUE(CDBBadge::AddBadge(finance));
    std::vector<BadgeList_s> stored;
    ASSERT_TRUE(CDBBadge::GetBadges(stored));
    ASSERT_EQ(stored.size(), 1u);

    EXPECT_EQ(GetBadgeNameById(stored[0].BadgeID), U("财务章"));
    EXPECT_EQ(GetBadgeNameById(stored[0].BadgeID + 1), "");
    EXPECT_EQ(GetBadgeNameById(0), "");
}

// Runs without the database fixture on purpose of the case: id 0 has to be answered before a
// database is needed.
TEST(SealNameWithoutDatabase, IdZeroNeedsNoDatabase)
{
    EXPECT_EQ(GetBadgeNameById(0), "");
}

} // namespace
