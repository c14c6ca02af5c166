#include "ShellText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellText, EndsWithChar)
{
    const struct {
        const char* text;
        char ch;
        bool ends;
    } cases[] = {
        {"; ", ';', true}, {"   ", ';', false}, {"", ';', true}, {"a;b", ';', false},
        {"a;", ';', true}, {"a;\t", ';', false}, {";  ", ',', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndsWithChar(c.text, QLatin1Char(c.ch)), c.ends) << '"' << c.text << '"';
}

TEST(ShellText, DiallingCodes)
{
    std::vector<InternalCode_s> internal(4);
    internal[0].Code = "021";
    internal[1].Code = "";
    internal[2].Code = "0";
    internal[3].Code = "0755";
    const struct {
        const char* number;
        int index;
    } cases[] = {
        {"02155667788", 0}, {"075512345", 2}, {"5566", -1}, {"", -1}, {"21", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindInternalCode(internal, c.number), c.index) << c.number;
    EXPECT_EQ(FindInternalCode({}, "021"), -1);

    std::vector<InternationalCode_s> international(2);
    international[0].Code = "001";
    international[1].Code = "0086";
    EXPECT_EQ(FindInternationalCode(international, "00862155667788"), 1);
    EXPECT_EQ(FindInternationalCode(international, "0012125550100"), 0);
    EXPECT_EQ(FindInternationalCode(international, "02155667788"), -1);
}

} // namespace
