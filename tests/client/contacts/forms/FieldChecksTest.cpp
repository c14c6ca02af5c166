// The field tests of the contact and account forms, on the text's bytes in the wire code page,
// and the region combo boxes.
#include "FieldChecks.h"
#include "RegionCombos.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// A Chinese desktop: the wire code page is 936, two bytes per Chinese character.
class FieldChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "zh_CN.UTF-8");
    }
    void TearDown() override { qputenv("LC_ALL", m_saved); }

private:
    QByteArray m_saved;
};

TEST_F(FieldChecksTest, EmailPatternAsItHasAlwaysBeen)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"zhang.san@example.com", true},
        {u"li-si@mail.example.cn", true},
        {u"a@b.cn", true},
        {u"zhangsan.example.com", false},   // no at sign
        {u"zhang_san@example.com", false},  // the class holds the letter w, not word characters
        {u"wang@examplecom", true},         // the dot before the last part is any character
        {u"a@b.c", false},                  // one letter after the last part
        {u"a@bc", false},                   // too short for a part and two letters
        {u"a@b.abcdefghi", true},
        {u".a@b.cn", false},
        {u"a.@b.cn", false},
        {u"aw-w.b@c.de", true},
        {u"a@b中cn", false},                // the dot takes one of the character's two bytes
        {u"a@b.cn ", false},                // not trimmed
        {u"", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(IsEmailText(QString::fromUtf16(text)), ok) << QString::fromUtf16(text).toStdString();
    EXPECT_TRUE(IsEmptyOrEmail(QString()));
    EXPECT_FALSE(IsEmptyOrEmail(u" "_qs));
}

TEST_F(FieldChecksTest, DigitsNamesAndLengths)
{
    const std::pair<const char16_t*, bool> digits[] = {
        {u"0123456789", true}, {u"8 001", false}, {u"80a1", false}, {u" 8001", false},
        {u"8001 ", false},     {u"８００１", false}, {u"١٢", false}, {u"-1", false}, {u"", false},
    };
    for (const auto& [text, ok] : digits)
        EXPECT_EQ(IsDigitsText(QString::fromUtf16(text)), ok) << QString::fromUtf16(text).toStdString();
    EXPECT_TRUE(IsEmptyOrDigits(QString()));
    EXPECT_FALSE(IsEmptyOrDigits(u" "_qs));
    EXPECT_TRUE(IsNameLength(QString(20, u'名')));
    EXPECT_FALSE(IsNameLength(QString(21, u'名')));
    EXPECT_TRUE(IsNameLength(u"a"_qs));
    EXPECT_FALSE(IsNameLength(QString()));
}

TEST_F(FieldChecksTest, RegionCombosShowAStoredRegionOnlyWhenBothMatch)
{
    QComboBox province, city;
    FillProvinceCombo(&province);
    ASSERT_EQ(province.count(), 32);
    EXPECT_EQ(province.itemText(29), u"西藏"_qs);
    EXPECT_EQ(province.currentIndex(), -1);

    ShowRegion(&province, &city, u"四川省"_qs, u"泸州市"_qs);
    EXPECT_EQ(province.currentText(), u"四川省"_qs);
    EXPECT_EQ(city.count(), 24);
    EXPECT_EQ(city.currentText(), u"泸州市"_qs);

    // A city of another province is not selected; a province not listed selects nothing.
    ShowRegion(&province, &city, u"四川省"_qs, u"杭州市"_qs);
    EXPECT_EQ(city.currentIndex(), -1);
    city.clear();
    ShowRegion(&province, &city, u"火星"_qs, u"北京市"_qs);
    EXPECT_EQ(province.currentIndex(), -1);
    EXPECT_EQ(city.count(), 0);
    EXPECT_EQ(SelectedText(&province), QString());

    province.setCurrentIndex(28);  // 海南省, sharing 089 with 西藏
    RefillCityCombo(&province, &city);
    EXPECT_EQ(city.count(), 10);
    EXPECT_EQ(city.currentIndex(), -1);
    EXPECT_EQ(city.itemText(3), u"拉萨市"_qs);
    RefillCityCombo(&province, &city, true);
    ASSERT_EQ(city.count(), 10);
    for (int i = 1; i < city.count(); ++i)
        EXPECT_LE(QString::compare(city.itemText(i - 1), city.itemText(i)), 0) << "sorted";
}

} // namespace
