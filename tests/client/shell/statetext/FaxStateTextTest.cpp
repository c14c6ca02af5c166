/*
 * Checks the mapping between fax states and their Chinese texts in both directions: by state
 * number, by two-character code, and from a text back to its code. The folder matters because one
 * state can read differently from folder to folder.
 */
#include "FaxStateText.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(FaxStateText, EveryStateInItsFolder)
{
    // State 2 is the one that depends on its folder here: success in 19, failure in 20, empty in
    // 18.
    const struct {
        int state;
        int folder;
        const char* text;
    } cases[] = {
        {-1, 0, "未知"},      {0, 8, "待发送"},     {1, 9, "发送中"},     {2, 19, "发送成功"},  {2, 20, "发送失败"},
        {2, 18, ""},          {3, 0, "停止发送"},   {4, 0, "取消发送"},   {5, 4, "接收中"},     {6, 4, "接收成功"},
        {7, 5, "接收失败"},   {8, 15, "待签审"},    {9, 15, "签审中"},    {10, 16, "签审通过"}, {11, 17, "签审退回"},
        {12, 0, "隐藏"},      {13, 0, "发送成功"},  {14, 0, "发送失败"},  {15, 0, ""},          {16, 0, ""},
        {-2, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFaxStateText(c.state, c.folder), U(c.text)) << c.state << " in " << c.folder;
}

TEST(FaxStateText, ByCode)
{
    // "02" in folder 7 is a known code without a text, so it is empty; "16" or "5" is no valid
    // code and reads as unknown.
    const struct {
        const char* code;
        int folder;
        const char* text;
    } cases[] = {
        {"00", 8, "待发送"}, {"02", 19, "发送成功"}, {"02", 7, ""}, {"13", 0, "发送成功"},
        {"15", 0, ""},       {"16", 0, "未知"},      {"5", 0, "未知"}, {"", 0, "未知"}, {"x1", 0, "未知"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFaxStateTextByCode(c.code, c.folder), U(c.text)) << c.code;
}

TEST(FaxStateText, CodeOfAText)
{
    // The text fits both 02 in folder 19 and 13; the lookup must pick 13. Matching is exact, so a
    // trailing blank finds nothing.
    EXPECT_EQ(GetFaxStateCode(U("发送成功")), "13") << "never 02";
    EXPECT_EQ(GetFaxStateCode(U("发送失败")), "14");
    EXPECT_EQ(GetFaxStateCode(U("待发送")), "00");
    EXPECT_EQ(GetFaxStateCode(U("隐藏")), "12");
    EXPECT_EQ(GetFaxStateCode(U("未知")), "");
    EXPECT_EQ(GetFaxStateCode(""), "");
    EXPECT_EQ(GetFaxStateCode(U("发送成功 ")), "");
}

} // namespace
