#include "DemoFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Each step written as its terms "user" or "user:seal", joined by blanks.
std::vector<std::string> Written(const std::string& flow)
{
    std::vector<std::string> steps;
    for (const DemoFlow::Step& step : DemoFlow::Steps(flow)) {
        std::string text;
        for (const DemoFlow::Term& term : step)
            text += (text.empty() ? "" : " ") + std::to_string(term.user)
                    + (term.seal ? ":" + std::to_string(term.seal) : std::string());
        steps.push_back(text);
    }
    return steps;
}

} // namespace

TEST(DemoFlow, StepsArePartedByTheArrowInAnyCodePageAndTermsReadAsUsersAndSeals)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"U1", {"1"}},
        {"U12&U13|(U20)", {"12 13 20"}},
        // The arrow U+2192 in code page 936, in UTF-8, and as '?' where the code page has none.
        {"U1 \xA1\xFA U2", {"1", "2"}},
        {"U1 \xE2\x86\x92 U2 \xE2\x86\x92 U3&U4", {"1", "2", "3 4"}},
        {"U1 ? U2", {"1", "2"}},
        {"U7B3 & U8B4 \xA1\xFA U7B5", {"7:3 8:4", "7:5"}},
        // No digits after the letter: no term; an empty step is left out.
        {"U \xA1\xFA\xA1\xFA UB2 \xA1\xFA U9B", {"9"}},
    };
    for (const auto& [flow, steps] : cases)
        EXPECT_EQ(Written(flow), steps) << flow;
}

TEST(DemoFlow, AStepNamesTheUsersOfItsTermsOnly)
{
    const std::vector<DemoFlow::Step> steps = DemoFlow::Steps("U1&U12B3");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(DemoFlow::Names(steps[0], 1));
    EXPECT_TRUE(DemoFlow::Names(steps[0], 12));
    EXPECT_FALSE(DemoFlow::Names(steps[0], 3));
    EXPECT_FALSE(DemoFlow::Names(steps[0], 2));
}
