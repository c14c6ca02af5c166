/*
 * Table-driven checks of the pure text helpers: the trailing character test, the search for
 * dialling codes and the conversion of file filters. They need no files, locale or shared state.
 */
#include "ShellText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellText, EndsWithChar)
{
    // Trailing spaces are skipped but a tab is not, and text that is empty or all spaces splits
    // here: "" counts as ending with the character, "   " does not.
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
    // The first match wins, not the longest: "0755" numbers stop at "0", index 2. The empty code
    // matches nothing, or "5566" would give 1.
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

TEST(ShellText, FileFiltersBecomeQtNameFilters)
{
    // A pattern is added when the description lacks it, and a lone "*.*" becomes "*".
    const struct {
        const char* filter;
        QStringList names;
    } cases[] = {
        {"TIF文件 (*.tif)|*.tif|PDF文件 (*.pdf)|*.pdf|声音文件(*.wav)|*.wav|全部文件 (*.*)|*.*||",
         {"TIF文件 (*.tif)", "PDF文件 (*.pdf)", "声音文件(*.wav)", "全部文件 (*)"}},
        {"CSV(*.csv)|*.csv||", {"CSV(*.csv)"}},
        {"图片|*.bmp;*.png||", {"图片 (*.bmp;*.png)"}},
        {"全部|*.*;*.x.*||", {"全部 (*;*.x.*)"}},
        {"", {}},
        {"无模式||", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileFilterToNameFilters(QString::fromUtf8(c.filter)), c.names) << c.filter;
}

} // namespace
