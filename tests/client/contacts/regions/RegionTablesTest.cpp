// The region lists are pinned against rows written out by hand, so a slipped row or a changed
// name shows; the runs are checked by their first and last city and their length.
#include "RegionTables.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Reads up to the terminating zero. Both sides of each comparison go through it, so cells are
// compared by text; two raw char16_t pointers would compare by address.
QString S(const char16_t* text) { return QString::fromUtf16(text); }

TEST(RegionTablesTest, ProvinceRowsInOrderWithTheirPrefixes)
{
    const auto& rows = ProvinceTable();
    struct Case { int row; const char16_t* prefix; const char16_t* province; };
    // A sample of rows by zero-based index, both ends included. Rows 28 and 29 share the prefix
    // 089, so a prefix alone does not identify a province.
    const Case cases[] = {
        {0, u"010", u"北京市"}, {5, u"057", u"浙江省"}, {14, u"045", u"黑龙江"},
        {28, u"089", u"海南省"}, {29, u"089", u"西藏"}, {30, u"099", u"新疆"}, {31, u"086", u"台湾"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(S(rows[c.row].prefix), S(c.prefix));
        EXPECT_EQ(S(rows[c.row].province), S(c.province));
    }
}

TEST(RegionTablesTest, CityRunsFollowTheProvinces)
{
    const auto& cities = CityTable();
    // The first row of each run, with the run's length: the runs stand in province order.
    struct Run { const char16_t* prefix; const char16_t* province; int count; const char16_t* first; const char16_t* last; };
    // 32 runs whose lengths add up to 330 rows. A row added to the city table needs its run's
    // count raised here, and its last city changed if the new row ends the run.
    const Run runs[] = {
        {u"010", u"北京市", 1, u"北京市", u"北京市"},
        {u"021", u"上海市", 1, u"上海市", u"上海市"},
        {u"022", u"天津市", 1, u"天津市", u"天津市"},
        {u"023", u"重庆市", 1, u"重庆市", u"重庆市"},
        {u"031", u"河北省", 10, u"石家庄", u"秦皇岛"},
        {u"057", u"浙江省", 11, u"衢州市", u"舟山市"},
        {u"024", u"辽宁省", 14, u"沈阳市", u"葫芦岛"},
        {u"027", u"湖北省", 14, u"武汉市", u"江汉市"},
        {u"025", u"江苏省", 13, u"南京市", u"泰州市"},
        {u"047", u"内蒙古", 12, u"海拉尔", u"阿拉善左旗"},
        {u"079", u"江西省", 11, u"新余市", u"鹰潭市"},
        {u"035", u"山西省", 10, u"忻州市", u"运城市"},
        {u"093", u"甘肃省", 11, u"临夏市", u"白银市"},
        {u"053", u"山东省", 10, u"菏泽市", u"临沂市"},
        {u"045", u"黑龙江", 10, u"阿城市", u"大庆市"},
        {u"059", u"福建省", 10, u"福州市", u"南平市"},
        {u"020", u"广东省", 21, u"广州市", u"揭西市"},
        {u"028", u"四川省", 24, u"成都市", u"泸州市"},
        {u"073", u"湖南省", 14, u"岳阳市", u"永州冷"},
        {u"037", u"河南省", 17, u"商丘市", u"三门峡"},
        {u"087", u"云南省", 17, u"昭通市", u"丽江市"},
        {u"055", u"安徽省", 16, u"滁州市", u"贵池市"},
        {u"095", u"宁夏", 4, u"银川市", u"固原市"},
        {u"043", u"吉林省", 10, u"长春市", u"珲春市"},
        {u"077", u"广西省", 10, u"防城港", u"北海市"},
        {u"085", u"贵州省", 9, u"贵阳市", u"兴义市"},
        {u"029", u"陕西省", 10, u"西安市", u"铜川市"},
        {u"097", u"青海省", 7, u"西宁市", u"德令哈"},
        {u"089", u"海南省", 3, u"儋州市", u"三亚市"},
        {u"089", u"西藏", 7, u"拉萨市", u"林芝"},
        {u"099", u"新疆维吾尔自治区", 16, u"乌鲁木齐市", u"石河子市"},
        {u"086", u"台湾", 5, u"台北市", u"高雄市"},
    };
    // Start of the current run, moved on by each length: the four one-city runs put 河北省 at row 4,
    // and its ten cities put 浙江省 at row 14.
    size_t row = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(S(run.province).toStdString());
        // Fatal on purpose: the indexing below would run past the end of a table that is too
        // short.
        ASSERT_LE(row + run.count, cities.size());
        EXPECT_EQ(S(cities[row].city), S(run.first));
        EXPECT_EQ(S(cities[row + run.count - 1].city), S(run.last));
        // Checks prefix and province on each row of the run, so a wrong count shows even where the
        // first city matches: the rows beyond the boundary carry another province.
        for (int i = 0; i < run.count; ++i) {
            EXPECT_EQ(S(cities[row + i].prefix), S(run.prefix));
            EXPECT_EQ(S(cities[row + i].province), S(run.province));
        }
        row += run.count;
    }
    // The runs must use up the table. Rows left over after 台湾 would pass the loop and fail only
    // here.
    EXPECT_EQ(row, cities.size());
}

} // namespace
