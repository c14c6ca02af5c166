/*
 * Checks the small text helpers: splitting and joining lists, removing spaces, subtracting one
 * list from another, recognising numbers, reading a leading integer and converting state codes.
 * The tests are mostly tables that pair an input with its exact result, and odd-looking rows fix
 * behaviour that callers may depend on. Lists passed for output start with a stale entry where a
 * test checks that old content is replaced.
 */
#include "CommonText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(CommonText, SplitString)
{
    struct Case {
        QString text;
        bool keepEmpty;
        QStringList items;
    };
    // With empty items kept, n separators give n + 1 items, so even an empty text yields one empty
    // item; without them it yields no item.
    const Case cases[] = {
        {"a||b", false, {"a", "b"}},
        {"a||b", true, {"a", "", "b"}},
        {"|a|", false, {"a"}},
        {"|a|", true, {"", "a", ""}},
        {"a|", false, {"a"}},
        {"a|", true, {"a", ""}},
        {"", false, {}},
        {"", true, {""}},
        {" a | b ", false, {" a ", " b "}}, // items are not trimmed
        {"abc", false, {"abc"}},
    };
    for (const Case& c : cases) {
        QStringList out{"stale"};
        SplitString(c.text, out, u'|', c.keepEmpty);
        EXPECT_EQ(out, c.items) << c.text.toStdString() << " keepEmpty " << c.keepEmpty;
    }
}

TEST(CommonText, SplitStringBy)
{
    QStringList out{"stale"};
    SplitStringBy("a,b;c,,d", out, u",;", false);
    EXPECT_EQ(out, QStringList({"a", "b", "c", "d"}));
    SplitStringBy("a,b;;c", out, u",;", true);
    EXPECT_EQ(out, QStringList({"a", "b", "", "c"}));
    SplitStringBy(QString::fromUtf16(u"甲、乙,丙"), out, u"、,", false);
    EXPECT_EQ(out, QStringList({QString::fromUtf16(u"甲"), QString::fromUtf16(u"乙"), QString::fromUtf16(u"丙")}));
    // An empty separator set leaves the text whole as a single item, while a null pointer gives an
    // empty list even with keepEmpty set.
    SplitStringBy("a,b", out, u"", false);
    EXPECT_EQ(out, QStringList({"a,b"}));
    SplitStringBy("a,b", out, nullptr, true);
    EXPECT_TRUE(out.isEmpty());
}

TEST(CommonText, RemoveSpacesRemovesOnlyU0020)
{
    EXPECT_EQ(RemoveSpaces(" 010 - 1234\t5 "), "010-1234\t5");
    // The ideographic space and the no-break space stay, as does the tab above.
    EXPECT_EQ(RemoveSpaces(QString::fromUtf16(u"a\u3000b\u00a0c")), QString::fromUtf16(u"a\u3000b\u00a0c"));
    EXPECT_EQ(RemoveSpaces(""), "");
}

TEST(CommonText, SubtractStrings)
{
    QStringList out{"stale"};
    // Entries of both lists are trimmed before they are compared, and the result holds the trimmed
    // text.
    SubtractStrings(out, {" 100 ", "200"}, {"100"});
    EXPECT_EQ(out, QStringList({"200"}));
    SubtractStrings(out, {" 100 ", "200"}, {});
    EXPECT_EQ(out, QStringList({"100", "200"}));
    SubtractStrings(out, {"b", "A", "b", "a"}, {" a\t"});
    EXPECT_EQ(out, QStringList({"b", "A", "b"})); // case-sensitive, duplicates and order kept
    // Output and input may be the same list, so the result must not be cleared before the input
    // has been read.
    QStringList same{"1", "2", "3"};
    SubtractStrings(same, same, {"2"});
    EXPECT_EQ(same, QStringList({"1", "3"}));
}

TEST(CommonText, IsNumberText)
{
    // This checks the shape loosely and does not promise a value: "-." and "1e+" pass, though
    // neither is a usable number.
    for (const char* yes : {"12", "-1.5e+3", ".5", "1e+", "-.", "+7", "0", "1.", "1e5", "1E-5", "1e5.3", "1e--", "007"})
        EXPECT_TRUE(IsNumberText(yes)) << yes;
    for (const char* no : {"", "+", "-", ".", "1e", "e1", "1.2.3", "1-2", "1e5e3", "12a", " 1", "1 ", "+-1", "E",
                           "1,5", "0x1F"})
        EXPECT_FALSE(IsNumberText(no)) << no;
    EXPECT_FALSE(IsNumberText(QString::fromUtf16(u"١٢"))) << "only ASCII digits count";
}

TEST(CommonText, IsNumberTextWithExtraCharacters)
{
    const QString fax = QStringLiteral("#,*");
    // An extra character counts much like a digit: "#" passes alone, and the "e" in "*1e#" is
    // accepted because "#" follows it, while "12e" still fails.
    for (const char* yes : {"+8621", "5566#,,*", "#", "1.5", "12e3", "*1e#"})
        EXPECT_TRUE(IsNumberText(yes, fax)) << yes;
    for (const char* no : {"021-5566", ".", "+", "e12", "12e", "1.2.3", "12 34", "55:66", "55a6"})
        EXPECT_FALSE(IsNumberText(no, fax)) << no;
    EXPECT_FALSE(IsNumberText("123#")) << "'#' counts only when the caller allows it";
}

TEST(CommonText, JoinWithBar)
{
    // A bar is added only once the joined text is no longer empty. "a", "", "b" grows from "a" to
    // "a|" to "a||b", but a leading empty item leaves no trace, so splitting the result does not
    // bring it back.
    const struct {
        QStringList items;
        QString joined;
    } cases[] = {
        {{"a", "b"}, "a|b"},
        {{}, ""},
        {{"", "b"}, "b"},
        {{"a", "", "b"}, "a||b"},
        {{"a", ""}, "a|"},
        {{"", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinWithBar(c.items), c.joined) << c.items.join(',').toStdString();
}

TEST(CommonText, ReadLeadingInt)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12}, {" \t-7x", -7}, {"+5", 5}, {"", 0}, {"abc", 0}, {"U12", 0}, {"12B5", 12}, {"- 3", 0},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLeadingInt(c.text), c.value) << c.text;
}

TEST(CommonText, StateCodes)
{
    for (int n = 0; n <= 15; n++) {
        const QString code = QString::asprintf("%02d", n);
        EXPECT_EQ(TypeToCode(n), code);
        EXPECT_EQ(CodeToType(code), n);
    }
    for (int n : {-1, 16, 99, 100})
        EXPECT_TRUE(TypeToCode(n).isEmpty()) << n;
    // A code is exactly two ASCII digits from "00" to "15". Signs, spaces and a third digit are
    // refused, and -1 stands for no type, since 0 is a valid one.
    for (const char* code : {"", "0", "7", "16", "99", " 01", "01 ", "1a", "-1", "001", "+1"})
        EXPECT_EQ(CodeToType(code), -1) << code;
    EXPECT_EQ(CodeToType(QString::fromUtf16(u"０１")), -1); // full-width digits
}
