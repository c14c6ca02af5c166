// The organisation units and the two dialling-code tables.
#include "CDBInternalCode.h"
#include "CDBInternationalCode.h"
#include "CDBOrg.h"
#include "TableTestBase.h"

namespace {

using OrgCodeTablesTest = TableTestBase;

TEST_F(OrgCodeTablesTest, DomesticCodesRoundTripAndKeepTheirServerIds)
{
    // Starts with two entries so that the empty result shows the call clears the vector; an empty
    // table still counts as success.
    std::vector<InternalCode_s> list(2);
    ASSERT_TRUE(CDBInternalCode::GetInternalCodes(list));
    EXPECT_TRUE(list.empty());

    InternalCode_s code{21, "021=x", QString::fromUtf8("上海"), Awkward(), "d'"};
    ASSERT_TRUE(CDBInternalCode::AddInternalCode(code));
    // Same RecID with another Code: the key alone decides that the row is refused.
    InternalCode_s taken{21, "010", "", "", ""};
    EXPECT_FALSE(CDBInternalCode::AddInternalCode(taken));

    InternalCode_s read;
    ASSERT_TRUE(CDBInternalCode::GetInternalCode(21, read));
    EXPECT_EQ(read.RecID, 21);
    EXPECT_EQ(read.Code, code.Code);
    EXPECT_EQ(read.Province, code.Province);
    EXPECT_EQ(read.Remark, code.Remark);
    EXPECT_EQ(read.Data, code.Data);
    // Text is stored as "=XX" for each UTF-8 byte: the two characters are E4 B8 8A and E6 B5 B7.
    // This is why "021=x" is used above: a literal "=" must also survive the way back.
    EXPECT_EQ(StoredText("SELECT Province FROM TCInternalCode;"), QString("=E4=B8=8A=E6=B5=B7"));

    InternalCode_s changed{21, "021", QString::fromUtf8("沪"), "", ""};
    ASSERT_TRUE(CDBInternalCode::ModiInternalCode(changed));
    ASSERT_TRUE(CDBInternalCode::GetInternalCodes(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Province, QString::fromUtf8("沪"));

    ASSERT_TRUE(CDBInternalCode::DelInternalCode(21));
    // A read that finds no row returns false and must leave the caller's record as it was.
    InternalCode_s untouched{1, "u", "u", "u", "u"};
    EXPECT_FALSE(CDBInternalCode::GetInternalCode(21, untouched));
    EXPECT_EQ(untouched.Code, QString("u"));
}

TEST_F(OrgCodeTablesTest, InternationalCodesRoundTrip)
{
    InternationalCode_s code{44, "0044", Awkward(), QString::fromUtf8("英国")};
    ASSERT_TRUE(CDBInternationalCode::AddInternationalCode(code));
    InternationalCode_s read;
    ASSERT_TRUE(CDBInternationalCode::GetInternationalCode(44, read));
    EXPECT_EQ(read.Code, code.Code);
    EXPECT_EQ(read.Remark, code.Remark);
    EXPECT_EQ(read.Data, code.Data);

    InternationalCode_s changed{44, "44", "", ""};
    ASSERT_TRUE(CDBInternationalCode::ModiInternationalCode(changed));
    std::vector<InternationalCode_s> list;
    ASSERT_TRUE(CDBInternationalCode::GetInternationalCodes(list));
    // Still one entry, so the change replaced row 44 instead of adding a second one.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Code, QString("44"));
    ASSERT_TRUE(CDBInternationalCode::DelInternationalCode(44));
    EXPECT_FALSE(CDBInternationalCode::GetInternationalCode(44, read));
}

TEST_F(OrgCodeTablesTest, UnitsRoundTripAndCreatingTheTableAgainKeepsThem)
{
    OrgInf_s unit{3, "1|3", QString::fromUtf8("财务部 'A'"), "r=1"};
    ASSERT_TRUE(CDBOrg::AddOrg(unit));
    // Creating a table that exists has to succeed and keep its rows; the unit added just before is
    // read back below to prove it.
    ASSERT_TRUE(CDBOrg::CreateTable("TCOrganization"));

    std::vector<OrgInf_s> list(5);
    ASSERT_TRUE(CDBOrg::GetOrgs(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].OrgID, 3);
    EXPECT_EQ(list[0].OrgTree, unit.OrgTree);
    EXPECT_EQ(list[0].OrgName, unit.OrgName);
    EXPECT_EQ(list[0].Remark, unit.Remark);

    // The position in the tree is changed along with the name, while key 3 stays and finds the
    // row.
    OrgInf_s changed{3, "1|2|3", "renamed", ""};
    ASSERT_TRUE(CDBOrg::ModiOrg(changed));
    OrgInf_s read;
    ASSERT_TRUE(CDBOrg::GetOrg(3, read));
    EXPECT_EQ(read.OrgTree, QString("1|2|3"));
    EXPECT_EQ(read.OrgName, QString("renamed"));

    ASSERT_TRUE(CDBOrg::DelOrg(3));
    // Filled with values unlike those of unit 3, so a failed read that wrote into the record would
    // be noticed.
    OrgInf_s untouched{8, "t", "n", "r"};
    EXPECT_FALSE(CDBOrg::GetOrg(3, untouched));
    EXPECT_EQ(untouched.OrgID, 8);
}

} // namespace
