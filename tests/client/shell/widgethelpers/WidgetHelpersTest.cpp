// The widget-side shell helpers on real widgets under the offscreen platform.
#include "DIBSection.h"
#include "RegionTables.h"
#include "WidgetHelpers.h"

#include <QComboBox>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The texts come in index order with repeats kept, so comparing two of these lists checks order
// and duplicates as well as content.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Scans the table in order and takes the first row whose province text matches. With no match the
// prefix is a null string, for which FillCityCombo returns false.
QString ProvincePrefix(const char16_t* province)
{
    for (const ProvinceRow& row : ProvinceTable()) {
        if (QString::fromUtf16(row.province) == QString::fromUtf16(province))
            return QString::fromUtf16(row.prefix);
    }
    return {};
}

TEST(FillCityComboTest, CitiesOfAProvinceByItsPrefix)
{
    struct Case { const char16_t* province; QStringList cities; };
    const Case cases[] = {
        {u"北京市", {u"北京市"_qs}},
        // Hainan and Tibet share a prefix, so both list Hainan's three and Tibet's seven.
        {u"海南省", {u"儋州市"_qs, u"海口市"_qs, u"三亚市"_qs, u"拉萨市"_qs, u"日喀则"_qs, u"山南市"_qs,
                     u"昌都市"_qs, u"那曲"_qs, u"阿里"_qs, u"林芝"_qs}},
        {u"台湾", {u"台北市"_qs, u"新北市"_qs, u"台中市"_qs, u"台南市"_qs, u"高雄市"_qs}},
    };
    for (const Case& c : cases) {
        // A fresh combo for each case, because FillCityCombo appends to whatever the combo already
        // holds.
        QComboBox combo;
        EXPECT_TRUE(FillCityCombo(ProvincePrefix(c.province), &combo));
        EXPECT_EQ(Items(combo), c.cities);
    }
    QComboBox tibet;
    FillCityCombo(ProvincePrefix(u"西藏"), &tibet);
    QComboBox hainan;
    FillCityCombo(ProvincePrefix(u"海南省"), &hainan);
    EXPECT_EQ(Items(tibet), Items(hainan));
}

TEST(FillCityComboTest, SichuanKeepsItsRepeatedCityAndXinjiangItsRun)
{
    QComboBox sichuan;
    FillCityCombo(u"028"_qs, &sichuan);
    EXPECT_EQ(sichuan.count(), 24);
    // This overload of count() counts entries equal to the whole text, so 2 means the fill passes
    // a repeated city through instead of merging it.
    EXPECT_EQ(Items(sichuan).count(u"泸州市"_qs), 2);
    EXPECT_EQ(Items(sichuan).count(u"重庆市"_qs), 1);

    QComboBox xinjiang;
    FillCityCombo(ProvincePrefix(u"新疆"), &xinjiang);
    EXPECT_EQ(xinjiang.count(), 16);
    EXPECT_EQ(xinjiang.itemText(0), u"乌鲁木齐市"_qs);
}

TEST(FillCityComboTest, EmptyPrefixAddsNothingAndNothingIsClearedFirst)
{
    QComboBox combo;
    combo.addItem(u"旧项"_qs);
    EXPECT_FALSE(FillCityCombo(QString(), &combo));
    EXPECT_EQ(Items(combo), QStringList{u"旧项"_qs});
    EXPECT_TRUE(FillCityCombo(u"010"_qs, &combo));
    // The old entry stays at index 0 and the city follows it: a caller that wants only the new
    // cities has to clear the combo itself.
    EXPECT_EQ(Items(combo), (QStringList{u"旧项"_qs, u"北京市"_qs}));
    EXPECT_TRUE(FillCityCombo(u"000"_qs, &combo)); // no row: true, nothing added
    EXPECT_EQ(combo.count(), 2);
}

TEST(TreeExpandAllTest, ExpandsAndCollapsesEveryLevelBelowTheItem)
{
    // The model owns the items once their root is appended. It is declared before the view, so the
    // view is destroyed first.
    QStandardItemModel model;
    auto* root = new QStandardItem(u"root"_qs);
    auto* child = new QStandardItem(u"child"_qs);
    auto* grandchild = new QStandardItem(u"grandchild"_qs);
    auto* leaf = new QStandardItem(u"leaf"_qs);
    // Gives grandchild a row of its own, so that it has something to expand; an item without
    // children is expected to stay unexpanded, as the leaf below shows.
    grandchild->appendRow(new QStandardItem(u"deep"_qs));
    child->appendRow(grandchild);
    root->appendRow(child);
    root->appendRow(leaf);
    model.appendRow(root);
    QTreeView tree;
    tree.setModel(&model);

    TreeExpandAll(&tree, root->index(), TreeExpandCode::Expand);
    EXPECT_TRUE(tree.isExpanded(root->index()));
    EXPECT_TRUE(tree.isExpanded(child->index()));
    EXPECT_TRUE(tree.isExpanded(grandchild->index()));

    TreeExpandAll(&tree, child->index(), TreeExpandCode::Collapse);
    EXPECT_TRUE(tree.isExpanded(root->index()));
    EXPECT_FALSE(tree.isExpanded(child->index()));
    // isExpanded() reports an item's own state even under a collapsed parent, so this shows that
    // the collapse went down past child.
    EXPECT_FALSE(tree.isExpanded(grandchild->index()));

    // A leaf and no item change nothing.
    TreeExpandAll(&tree, leaf->index(), TreeExpandCode::Expand);
    EXPECT_FALSE(tree.isExpanded(leaf->index()));
    TreeExpandAll(&tree, QModelIndex(), TreeExpandCode::Collapse);
    // Root has been expanded since the first call, so an invalid index taken to mean the whole
    // tree would show here.
    EXPECT_TRUE(tree.isExpanded(root->index()));
}

TEST(CreateDeviceDibSectionTest, DeviceDepthAndNoneWithoutDevice)
{
    EXPECT_EQ(CreateDeviceDibSection(nullptr, 10, 10), nullptr);
    // One format for each depth: 1, 8, 24 and 32 bits per pixel.
    const QImage::Format formats[] = {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB888,
                                      QImage::Format_RGB32};
    for (QImage::Format format : formats) {
        // The device is 8 by 8 and the section asked for is 10 by 3, so a height of 3 can only
        // come from the arguments.
        QImage device(8, 8, format);
        auto dib = CreateDeviceDibSection(&device, 10, 3);
        // An ASSERT, since it leaves the test before the lines below dereference a null section.
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->m_nBitsPerPixel, device.depth());
        EXPECT_EQ(dib->m_header.nHeight, 3); // positive height: rows stored bottom-up
        EXPECT_EQ(dib->m_header.nPlanes, 1);
        EXPECT_EQ(dib->m_header.nCompression, 0u);
        ASSERT_NE(dib->GetBits(), nullptr);
        EXPECT_EQ(dib->GetBits()[0], 0);
    }
}

} // namespace
