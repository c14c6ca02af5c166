// Default copies and own flows joining a composed fax's addresses and flows.
#include "ApprovalFlow.h"
#include "ComposeAddresses.h"

#include <gtest/gtest.h>

namespace {

// Checks the text functions that fill the copy box and the flow box of a composed fax. The copy
// test turns a list of default numbers into box addresses, then passes that result on to put back
// defaults missing from typed or loaded text. The flow tests join the user's own flow to a chosen
// one and take it off again. They compare exact strings, so a changed space or separator fails
// them.
const QString kArrow = QStringLiteral(" ") + QChar(FlowArrow) + QStringLiteral(" ");

// One known user is enough: 88002 is found here and gains a name, while 66100 is not and stays a
// bare number.
std::vector<UserInfo_s> Users()
{
    UserInfo_s user;
    user.SUserID = 2;
    user.SUserName = QStringLiteral("李四");
    user.FaxTel = QStringLiteral("88002");
    return {user};
}

TEST(ComposeAddressesTest, DefaultCopiesComeBackWhenMissing)
{
    const std::vector<ContactInfo_s> contacts;
    // The empty entry between the two bars yields no address, and the part after the colon stays
    // with its number.
    const QStringList defaults = FillDefaultCC(QStringLiteral("88002||66100:3"), Users(), contacts);
    ASSERT_EQ(defaults, (QStringList{QStringLiteral("李四[88002]"), QStringLiteral("66100:3")}));
    // HideCC set: both in the box; one deleted comes back at the end.
    EXPECT_EQ(ReAddDefaultCC(QString(), defaults), QStringLiteral("李四[88002];66100:3;"));
    // The text has no closing semicolon; the default put back still gets a separator before it and
    // one after it.
    EXPECT_EQ(ReAddDefaultCC(QStringLiteral("66100:3;甲[66001]"), defaults),
              QStringLiteral("66100:3;甲[66001];李四[88002];"));
    EXPECT_EQ(ReAddDefaultCC(QStringLiteral("李四[88002];66100:3;"), defaults), QStringLiteral("李四[88002];66100:3;"));
    // A draft's CC of one address A without the default D: A then D.
    const QStringList one{QStringLiteral("李四[88002]")};
    EXPECT_EQ(LoadedCCWithDefaults(QStringLiteral("甲[66001];"), QStringLiteral("88002"), one, Users(), contacts),
              QStringLiteral("甲[66001];李四[88002];"));
    EXPECT_EQ(LoadedCCWithDefaults(QString(), QStringLiteral("88002"), one, Users(), contacts),
              QStringLiteral("李四[88002];"));
    EXPECT_EQ(LoadedCCWithDefaults(QStringLiteral("李四[88002];"), QStringLiteral("88002"), one, Users(), contacts),
              QStringLiteral("李四[88002];"));
}

TEST(ComposeAddressesTest, OwnFlowJoinsOnItsSide)
{
    const QString own = QStringLiteral("李四[88002]");
    const QString extra = QStringLiteral("( 甲[66001] | 乙[66002] )");
    struct Case {
        QString extra;
        bool ownLast;
        QString box;
    };
    // The arrow is written between two parts; with an empty extra part both sides give the bare
    // own flow, with no arrow left over.
    const Case cases[] = {
        {extra, true, extra + kArrow + own},
        {extra, false, own + kArrow + extra},
        {QString(), true, own},
        {QString(), false, own},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinOwnFlow(c.extra, own, c.ownLast), c.box) << c.box.toStdString();
    EXPECT_EQ(JoinOwnFlow(extra, QString(), true), extra);
}

TEST(ComposeAddressesTest, StripOwnFlowLeavesTheChosenPartOfAFlowThatHoldsTheOwnOne)
{
    const QString own = QStringLiteral("李四[88002]");
    const QString arrow{QChar(FlowArrow)};
    struct Case {
        QString flow;
        QString extra;
    };
    // The own flow goes from the first or last place together with its arrow, with or without
    // spaces around it; a flow equal to the own one leaves an empty string.
    const Case cases[] = {
        {own, QString()},
        {QStringLiteral(" 李四[88002] "), QString()},
        {QStringLiteral("李四[88002] ") + arrow + QStringLiteral(" 甲[66001]"), QStringLiteral("甲[66001]")},
        {QStringLiteral("甲[66001]") + arrow + QStringLiteral("李四[88002]"), QStringLiteral("甲[66001]")},
        {QStringLiteral("甲[66001] ") + arrow + QStringLiteral(" 乙[66002] ") + arrow + QStringLiteral(" 李四[88002]"),
         QStringLiteral("甲[66001] ") + arrow + QStringLiteral(" 乙[66002]")},
        // The own flow in the middle, inside a step or in a longer number is no own flow.
        {QStringLiteral("甲[66001] ") + arrow + QStringLiteral(" 李四[88002] ") + arrow + QStringLiteral(" 乙[66002]"),
         QStringLiteral("甲[66001] ") + arrow + QStringLiteral(" 李四[88002] ") + arrow + QStringLiteral(" 乙[66002]")},
        {QStringLiteral("李四[88002] & 甲[66001]"), QStringLiteral("李四[88002] & 甲[66001]")},
        {QStringLiteral("李四[880021]"), QStringLiteral("李四[880021]")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripOwnFlow(c.flow, own), c.extra) << c.flow.toStdString();
    // An empty own flow matches nothing, so the text comes back unchanged.
    EXPECT_EQ(StripOwnFlow(own, QString()), own);
    // An own flow of two steps goes whole or not at all.
    const QString twoSteps = QStringLiteral("甲[66001] ") + arrow + QStringLiteral(" 李四[88002]");
    // Both steps stand at the start, so they go with the arrow after them; below, just the second
    // of them is there, and nothing goes.
    EXPECT_EQ(StripOwnFlow(twoSteps + QStringLiteral(" ") + arrow + QStringLiteral(" 乙[66002]"), twoSteps),
              QStringLiteral("乙[66002]"));
    EXPECT_EQ(StripOwnFlow(QStringLiteral("李四[88002] ") + arrow + QStringLiteral(" 乙[66002]"), twoSteps),
              QStringLiteral("李四[88002] ") + arrow + QStringLiteral(" 乙[66002]"));
}

} // namespace
