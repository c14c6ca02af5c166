/*
 * Tests how the records are written to and read from tagged bytes. One group fills a record,
 * writes it, reads it back and writes it again; the other feeds the readers bytes laid down by
 * hand, so that a mistake shared by writer and reader cannot hide. Both rest on CSafeMemFile for
 * the bytes and CTag for a single tag. Texts are converted by the code page that follows LC_ALL,
 * which the fixture sets for the length of a test. The last test covers the check that a record is
 * complete before it is read.
 */
#include "CMAdv.h"
#include "CMAudit.h"
#include "CMBadgeInf.h"
#include "CMBlackList.h"
#include "CMChannelCfg.h"
#include "CMCodeInf.h"
#include "CMContactInf.h"
#include "CMCoverInf.h"
#include "CMFaxPageCfg.h"
#include "CMFaxRec.h"
#include "CMFooterInf.h"
#include "CMGlobalCfg.h"
#include "CMOrgInf.h"
#include "CMProp.h"
#include "CMSealHis.h"
#include "CMUsrInf.h"
#include "CSafeMemFile.h"
#include "CTag.h"
#include "ReadChStatus.h"
#include "TagCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads from the start whatever the current position is, and leaves the file standing at its end.
Bytes Contents(CSafeMemFile& file)
{
    Bytes out(file.GetLength());
    file.Seek(0, 0);
    file.Read(out.data(), static_cast<unsigned int>(out.size()));
    return out;
}

// The ids of a written tag record, in order, checking the count against the tags present.
std::vector<int> Ids(const Bytes& bytes)
{
    // The file takes a writable buffer while the argument is const, hence the copy, which lives as
    // long as the file reading it.
    Bytes copy = bytes;
    CSafeMemFile file(copy.data(), static_cast<unsigned int>(copy.size()), 0);
    const unsigned int count = file.ReadUInt16();
    std::vector<int> ids;
    // Constructing a CTag reads one tag and moves the file on to the next.
    for (unsigned int i = 0; i < count; ++i)
        ids.push_back(CTag(&file).GetTagID());
    // A count that is too low leaves bytes unread and fails here. The check is not a fatal one
    // because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    return ids;
}

// Writes the record, checks the ids and their order, reads it back into a fresh record and
// checks that this one writes the same bytes: every travelling field survived.
template <typename R>
R RoundTrip(const R& record, void (*write)(CSafeMemFile&, const R&), void (*read)(CSafeMemFile&, R&),
            const std::vector<int>& ids)
{
    CSafeMemFile out(512);
    out.WriteUInt32(0xA5A5A5A5); // the record sits in the middle of a body
    write(out, record);
    out.WriteUInt32(0x5A5A5A5A);
    Bytes bytes = Contents(out);
    // Cuts off the two 4-byte markers, leaving the bare record.
    const Bytes body(bytes.begin() + 4, bytes.end() - 4);
    EXPECT_EQ(Ids(body), ids);

    CSafeMemFile in(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    EXPECT_EQ(in.ReadUInt32(), 0xA5A5A5A5u);
    R back;
    read(in, back);
    // The reader must stop right behind the record: one byte too few or too many and the closing
    // marker reads as another number.
    EXPECT_EQ(in.ReadUInt32(), 0x5A5A5A5Au);

    CSafeMemFile again(512);
    write(again, back);
    // A value lost or altered in reading would be written differently here. A field that neither
    // function handles does not show, so callers check such fields on the returned record.
    EXPECT_EQ(Contents(again), body);
    return back;
}

// Both ends are included: Range(2, 46, {41}) gives the 45 ids from 2 to 46 less one, so 44.
std::vector<int> Range(int from, int to, std::initializer_list<int> without = {})
{
    std::vector<int> ids;
    for (int id = from; id <= to; ++id)
        if (std::find(without.begin(), without.end(), id) == without.end())
            ids.push_back(id);
    return ids;
}

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

// Chinese text travels in code page 936: run these cases under a Chinese locale.
class CodecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is kept for TearDown, because the environment belongs to the whole process and
        // would otherwise reach the tests that follow.
        m_saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "zh_CN.UTF-8");
    }
    void TearDown() override { qputenv("LC_ALL", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

TEST_F(CodecTest, FaxRecord)
{
    // Nearly all fields get a value of their own, so that two fields swapped on the way would be
    // noticed.
    Record_s r;
    r.RecID = 12; r.RecType = 1; r.FolderID = 8; r.LastFolderID = 3; r.SubType = 4;
    r.TradeID = "T-1"; r.SealExp = "S"; r.FaxID = 7001; r.Type = "01"; r.OPType = "02";
    r.Title = Zh("季度报表 = 'ok'"); r.FaxServerID = 2; r.UserID = 55; r.TargetNum = Zh("张三[8001:12]|李四[8002]");
    r.CCNum = "9|8"; r.CutNum = "c"; r.CopyNum = "p"; r.SendNum = "8000:1"; r.PickupTime = "2024-01-02 03:04:05";
    r.HangupTime = "h"; r.SendOnTime = true; r.SendTime = "st"; r.RecTime = "rt"; r.EndTime = "et"; r.PageNum = 3;
    r.StorePath = "a.tif"; r.CheckExp = Zh("U1→U2&U3"); r.BadgeExp = "U1B2"; r.Status = "13"; r.Cost = 0.1;
    r.ResendTime = 2; r.SpaceTime = 5; r.Priority = "1"; r.AutoPrint = true; r.AuditAlwaysEnable = false;
    r.CostTime = "ct"; r.CheckTime = "kt"; r.SuccessNum = "s1"; r.FailedNum = "f1"; r.SendStatus = "ss";
    r.SentTime = "sn"; r.RecCh = -1; r.StepNum = 2; r.BadgeStepNum = -1; r.RecGenDate = "gd"; r.Remark = Zh("备注");
    r.Data = "local"; r.SendCh = 4; r.OrderNum = "O-9"; r.DefaultCC = "dcc"; r.MailFax = true; r.CardID = "c1";

    // Id 41 is left out because no field of the fax record travels under it.
    const Record_s back = RoundTrip<Record_s>(r, CMFaxRec::WriteFaxRec, CMFaxRec::ReadFaxRec, Range(2, 46, {41}));
    EXPECT_EQ(back.Title, r.Title);
    EXPECT_EQ(back.TargetNum, r.TargetNum);
    EXPECT_EQ(back.CheckExp, r.CheckExp);
    EXPECT_EQ(back.FaxID, 7001);
    EXPECT_EQ(back.RecCh, -1);
    EXPECT_FALSE(back.AuditAlwaysEnable);
    EXPECT_TRUE(back.MailFax);
    // The cost comes back through a float: 0.1 is written as "0.100000" and read as the float
    // nearest to it, which is not the same double as 0.1.
    EXPECT_EQ(back.Cost, double(0.1f));
    // Fields that never travel keep the fresh record's values.
    EXPECT_EQ(back.RecType, 0);
    EXPECT_EQ(back.FolderID, 0);
    EXPECT_EQ(back.SubType, 0);
    EXPECT_TRUE(back.TradeID.isEmpty());
    EXPECT_TRUE(back.SealExp.isEmpty());
    EXPECT_FALSE(back.AutoPrint);
    EXPECT_TRUE(back.Data.isEmpty());
}

TEST_F(CodecTest, UserInfo)
{
    UserInfo_s u;
    u.SUserID = 48; u.LoginID = Zh("张三"); u.SPassWord = "0c9669ec677a29edba9daea8a68227df"; u.SUserName = Zh("张 三");
    u.OrgID = 3; u.SPosition = "p"; u.FaxTel = "8001"; u.FaxExt = "12"; u.OfficeTel = "o"; u.OfficeExt = "oe";
    u.MobileTel = "m"; u.Permission = "1|2|23"; u.Email = "a@b"; u.FaxToEMail = true; u.MSN = "msn"; u.QQ = "qq";
    u.BadgeList = "1|2"; u.CC = "cc"; u.SendCC = "scc"; u.PersonalChannel = 6; u.CheckExp = "U1"; u.BadgeExp = "U1B1";
    u.Province = Zh("广东"); u.City = Zh("深圳"); u.SSection = "0755"; u.DefaultNum = true; u.Enable = false;
    u.Remark = "r"; u.Groups = "|1|2|";
    // The order on the wire is not the numeric one: after 48 to 65 comes 75, and 76 stands between
    // 72 and 73. RoundTrip compares the order too, so the list must follow the writer.
    std::vector<int> ids = Range(48, 65);
    for (int id : {75, 66, 67, 68, 69, 70, 71, 72, 76, 73, 77})
        ids.push_back(id);
    const UserInfo_s back = RoundTrip<UserInfo_s>(u, CMUsrInf::WriteUsrInf, CMUsrInf::ReadUsrInf, ids);
    EXPECT_EQ(back.LoginID, u.LoginID);
    EXPECT_EQ(back.SendCC, "scc");
    EXPECT_FALSE(back.Enable);
    EXPECT_TRUE(back.DefaultNum);
}

TEST_F(CodecTest, ContactAuditAndChannel)
{
    ContactInfo_s c;
    c.ContactID = 9; c.PublicContactID = 80; c.Private = 1; c.SName = Zh("王五"); c.Department = "d";
    c.SPosition = "p"; c.Company = Zh("公司"); c.Address = "a"; c.FaxTel = "f"; c.FaxExt = "fe"; c.OfficeTel = "o";
    c.OfficeExt = "oe"; c.MobileTel = "m"; c.Email = "e"; c.MSN = "n"; c.QQ = "q"; c.Website = "w"; c.Province = "pr";
    c.City = "ci"; c.SSection = "s"; c.Remark = "r"; c.Groups = "|4|"; c.LocalText = "picker";
    // The contact record runs from 80 to 98 and ends with 100; 99 is not written.
    std::vector<int> ids = Range(80, 98);
    ids.push_back(100);
    const ContactInfo_s cb = RoundTrip<ContactInfo_s>(c, CMContactInf::WriteContactInf, CMContactInf::ReadContactInf, ids);
    EXPECT_EQ(cb.SName, c.SName);
    // ContactID, Private and LocalText were set above but are not part of the wire record, so the
    // copy shows a fresh record's values.
    EXPECT_EQ(cb.ContactID, 0);
    EXPECT_EQ(cb.Private, 0);
    EXPECT_TRUE(cb.LocalText.isEmpty());

    Audit_s a;
    a.RecID = 4; a.FaxID = 144; a.UserID = 145; a.BadgeID = 146; a.Agree = true; a.Angle = 90; a.StartX = -12;
    a.StartY = 300; a.Factor = 1.25f; a.Page = 2; a.StepNum = 1; a.Remark = Zh("同意"); a.Data = "d";
    a.DateBadge = true; a.BadeFile = "x.png";
    const Audit_s ab = RoundTrip<Audit_s>(a, CMAudit::WriteAudit, CMAudit::ReadAudit, Range(144, 155));
    EXPECT_EQ(ab.Angle, 90);
    EXPECT_EQ(ab.StartX, -12);
    // 1.25 has an exact binary form, so an exact comparison is possible here, unlike for the cost
    // of 0.1.
    EXPECT_EQ(ab.Factor, 1.25f);
    // DateBadge and BadeFile stay local: both were set in the source record and must be missing
    // from the copy.
    EXPECT_FALSE(ab.DateBadge);
    EXPECT_TRUE(ab.BadeFile.isEmpty());

    ChannelConfig_s ch;
    ch.CardID = "c"; ch.Channel = 3; ch.ChannelName = Zh("线路"); ch.TelNum = "t"; ch.PreNum = "0";
    ch.FavourableNumInland = "fi"; ch.FavourableNumIntern = "fo"; ch.Type = "1"; ch.RingTime = 4; ch.Category = "k";
    ch.OrgID = "12"; ch.Remark = "r"; ch.Data = "d";
    // The channel functions are named WriteAudit and ReadAudit as well; the class in front selects
    // the ones for ChannelConfig_s. The result is not needed, as RoundTrip does the checking.
    RoundTrip<ChannelConfig_s>(ch, CMChannelCfg::WriteAudit, CMChannelCfg::ReadAudit, Range(17, 29));
}

TEST_F(CodecTest, SmallRecords)
{
    GlobalCfg_s g;
    // The middle flag stays false between two true ones, so a mix-up of neighbouring tags would
    // show.
    g.HideCC = true; g.BadgeExpLast = true;
    const GlobalCfg_s gb = RoundTrip<GlobalCfg_s>(g, CMGlobalCfg::WriteGlobalCfg, CMGlobalCfg::ReadGlobalCfg, {33, 34, 35});
    EXPECT_TRUE(gb.HideCC);
    EXPECT_FALSE(gb.CheckExpLast);
    EXPECT_TRUE(gb.BadgeExpLast);

    Property_s p;
    p.IncID = 1; p.InID = 18; p.Belong = 2; p.ID = "id"; p.SName = Zh("部门"); p.SValue = "v"; p.Sort = -1;
    p.Remark = "r"; p.Enable = 1; p.Use1 = "1"; p.Use2 = "2"; p.Use3 = "3";
    // Id 18 is written second, between 1 and 2, and the negative Sort must keep its sign.
    EXPECT_EQ(RoundTrip<Property_s>(p, CMProp::WriteProp, CMProp::ReadProp, {1, 18, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17}).Sort, -1);

    SealHis_s s;
    // Only three fields are filled, yet all six tags from 213 to 218 must be written; the rest
    // travel with their default values.
    s.FaxID = 9; s.UserBadge = "U3B7"; s.Kind = "01";
    RoundTrip<SealHis_s>(s, CMSealHis::WriteSealHis, CMSealHis::ReadSealHis, Range(213, 218));

    AdvInf_s adv;
    adv.ID = 1; adv.Type = 2; adv.Content = "ad.gif"; adv.Remark = "r"; adv.Data = "d";
    RoundTrip<AdvInf_s>(adv, CMAdv::WriteAudit, CMAdv::ReadAudit, Range(250, 254));

    BadgeList_s b;
    b.BadgeID = 5; b.BadgeName = Zh("公章"); b.Path = "5.ksb"; b.Type = "1"; b.Remark = "r";
    b.LocalText1 = "l1"; b.LocalValue = 1; b.LocalText2 = "l2";
    const BadgeList_s bb = RoundTrip<BadgeList_s>(b, CMBadgeInf::WriteBadgeInf, CMBadgeInf::ReadBadgeInf, Range(112, 116));
    EXPECT_EQ(bb.BadgeName, b.BadgeName);
    // The Local fields of a badge are not sent, so they come back empty.
    EXPECT_TRUE(bb.LocalText1.isEmpty());

    BlackInf_s k;
    k.BlackID = -1; k.BlackNum = "400800"; k.Remark = "spam";
    // BlackID travels as an integer tag, and -1 must come back as -1.
    EXPECT_EQ(RoundTrip<BlackInf_s>(k, CMBlackList::WriteBlackList, CMBlackList::ReadBlackList, {176, 177, 178}).BlackID, -1);

    InternalCode_s ic;
    ic.RecID = 1; ic.Code = "010"; ic.Province = Zh("北京"); ic.Remark = "r"; ic.Data = "d";
    RoundTrip<InternalCode_s>(ic, CMCodeInf::WriteInternalInf, CMCodeInf::ReadInternalInf, Range(192, 196));
    InternationalCode_s xc;
    xc.RecID = 2; xc.Code = "0044"; xc.Remark = "uk"; xc.Data = "d";
    // CMCodeInf serves two record types with separate ids: five tags from 192 for inland codes,
    // and four from 208 for international ones.
    RoundTrip<InternationalCode_s>(xc, CMCodeInf::WriteInternationalInf, CMCodeInf::ReadInternationalInf, Range(208, 211));

    CoverListInf_s cv;
    cv.CoverID = 3; cv.LocalValue = 1; cv.CoverName = Zh("封面"); cv.CoverSubject = "s"; cv.CoverPath = "c.tif";
    cv.Type = "1"; cv.Remark = "r"; cv.LocalText = "l";
    // LocalValue was set to 1 and comes back 0, because it is not among the six tags from 224 to
    // 229.
    EXPECT_EQ(RoundTrip<CoverListInf_s>(cv, CMCoverInf::WriteCoverInf, CMCoverInf::ReadCoverInf, Range(224, 229)).LocalValue, 0);
    FooterListInf_s ft;
    ft.FooterID = 4; ft.FooterName = "f"; ft.FooterSubject = "s"; ft.FooterPath = "f.tif"; ft.Type = "2"; ft.Remark = "r";
    RoundTrip<FooterListInf_s>(ft, CMFooterInf::WriteFooterInf, CMFooterInf::ReadFooterInf, Range(234, 239));

    FaxPageCfg_s pc;
    pc.UserID = 1; pc.TotalPage = 500; pc.SentPage = 20; pc.Remark = "r"; pc.Data = "d";
    EXPECT_EQ(RoundTrip<FaxPageCfg_s>(pc, CMFaxPageCfg::WriteFaxPageCfg, CMFaxPageCfg::ReadFaxPageCfg, Range(245, 249)).TotalPage, 500);

    OrgInf_s o;
    o.OrgID = 7; o.OrgTree = "1.7"; o.OrgName = Zh("财务部"); o.Remark = "r";
    RoundTrip<OrgInf_s>(o, CMOrgInf::WriteOrgInf, CMOrgInf::ReadOrgInf, Range(128, 131));
}

// An empty record still writes every tag; texts travel as empty text tags.
TEST_F(CodecTest, EmptyRecordWritesTheFullCount)
{
    CSafeMemFile file(512);
    CMFaxRec::WriteFaxRec(file, Record_s());
    Bytes bytes = Contents(file);
    // The same 44 ids as for a filled record: 2 to 46 without 41.
    EXPECT_EQ(Ids(bytes).size(), 44u);
    CSafeMemFile in(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    in.Seek(2 + 10 + 10, 0); // count, then FaxID and RecID: integer tags of 10 bytes each
    CTag type(&in);
    EXPECT_EQ(type.GetTagID(), 4);
    EXPECT_TRUE(type.IsStr());
    EXPECT_TRUE(type.GetStr().empty());
}

// Bytes written by hand from docs/protocol.md, not by the codec.
TEST_F(CodecTest, HandWrittenFaxRecord)
{
    // A record starts with a 2-byte count, low byte first. A tag is an id byte and a kind byte,
    // then for kind 1 an 8-byte integer and for kind 2 a 4-byte length and the text. So E9 03 is
    // 0x03E9, or 1001. The tags are deliberately out of numeric order, since the reader must go by
    // id and not by position.
    Bytes bytes = {
        0x06, 0x00,                                          // count: 6 tags
        0x02, 0x01, 0xE9, 0x03, 0, 0, 0, 0, 0, 0,            // 2 FaxID = 1001
        0x29, 0x02, 0x02, 0, 0, 0, 'z', 'z',                 // 41: no field, ignored
        0x24, 0x02, 0x02, 0, 0, 0, '-', '1',                 // 36 RecCh "-1"
        0x19, 0x02, 0x08, 0, 0, 0, '0', '.', '1', '0', '0', '0', '0', '0', // 25 Cost "0.100000"
        0x06, 0x02, 0x04, 0, 0, 0, 0xD5, 0xC5, 0xC8, 0xFD,   // 6 Title, 936 bytes of 张三
        0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,      // 3 RecID = 4294967295 -> -1
        0x7E,                                                // a value after the record
    };
    CSafeMemFile file(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    Record_s r;
    // Neither field has a tag in the bytes, so these values must survive the read.
    r.Status = "06";
    r.StepNum = 5;
    CMFaxRec::ReadFaxRec(file, r);
    EXPECT_EQ(r.FaxID, 1001);
    // The 8-byte value 4294967295 does not fit the field; its low 32 bits are all ones, which is
    // -1.
    EXPECT_EQ(r.RecID, -1);
    EXPECT_EQ(r.RecCh, -1);
    // The exact decimal value of the float nearest to 0.1, written out as a double.
    EXPECT_EQ(r.Cost, 0.100000001490116119384765625);
    EXPECT_EQ(r.Title, Zh("张三"));
    EXPECT_EQ(r.Status, "06"); // absent: kept
    EXPECT_EQ(r.StepNum, 5);
    // The reader takes the six counted tags and nothing more, leaving the next byte for whoever
    // reads on.
    EXPECT_EQ(file.ReadUInt8(), 0x7E);
}

TEST_F(CodecTest, HandWrittenOddities)
{
    // Only tags 2 and 3, a count that promises more, and a contact-only id in between.
    Bytes fax = {
        0x05, 0x00,
        0x02, 0x01, 0x07, 0, 0, 0, 0, 0, 0, 0,
        0x03, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0,
    };
    // The count says 5 but the 22 bytes hold only two tags. The reader must end with the data and
    // keep the two values it got.
    CSafeMemFile ff(fax.data(), static_cast<unsigned int>(fax.size()), 0);
    Record_s r;
    CMFaxRec::ReadFaxRec(ff, r);
    EXPECT_EQ(r.FaxID, 7);
    EXPECT_EQ(r.RecID, 8);
    // Fields without a tag keep what a new record starts with: -1 for RecCh and true for
    // AuditAlwaysEnable.
    EXPECT_EQ(r.RecCh, -1);
    EXPECT_TRUE(r.AuditAlwaysEnable);
    EXPECT_TRUE(r.Title.isEmpty());

    // Id 99 in a contact is read and ignored; a tag of the wrong kind leaves its field alone.
    Bytes contact = {
        0x04, 0x00,
        0x63, 0x02, 0x01, 0, 0, 0, 'x',                  // 99
        0x51, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0,           // 81 SName as an integer: wrong kind
        0x50, 0x02, 0x01, 0, 0, 0, '3',                  // 80 PublicContactID as text: wrong kind
        0x5B, 0x02, 0x03, 0, 0, 0, 'a', '@', 'b',        // 91 Email
    };
    CSafeMemFile cf(contact.data(), static_cast<unsigned int>(contact.size()), 0);
    ContactInfo_s c;
    // Values are set beforehand so that a skipped tag can be told from one that cleared its field.
    c.SName = "kept";
    c.PublicContactID = 4;
    CMContactInf::ReadContactInf(cf, c);
    EXPECT_EQ(c.SName, "kept");
    EXPECT_EQ(c.PublicContactID, 4);
    // Email stands behind the three tags that are not used, so it arrives only if those were
    // stepped over by their full length.
    EXPECT_EQ(c.Email, "a@b");

    // Sign-extended and zero-extended integers read back alike.
    Bytes prop = {
        0x01, 0x00,
        0x06, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // 6 Sort = -1
    };
    CSafeMemFile pf(prop.data(), static_cast<unsigned int>(prop.size()), 0);
    Property_s p;
    CMProp::ReadProp(pf, p);
    // Here all eight bytes are FF, whereas the fax record above had FF in the lower four only;
    // both must give -1.
    EXPECT_EQ(p.Sort, -1);

    // The channel-status reader.
    Bytes status = {
        0x03, 0x00,
        0x21, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0,           // 33 ChID
        0x24, 0x02, 0x04, 0, 0, 0, 'B', 'u', 's', 'y',   // 36 ChStatus
        0x26, 0x02, 0x02, 0, 0, 0, '1', '#',             // 38 DTMF
    };
    CSafeMemFile sf(status.data(), static_cast<unsigned int>(status.size()), 0);
    ChStatus_s st;
    // Ids have meaning only within their record type: 36 is the channel's status text here and
    // RecCh in a fax record.
    ReadChStatus(sf, st);
    EXPECT_EQ(st.ChID, 2);
    EXPECT_EQ(st.ChStatus, "Busy");
    EXPECT_EQ(st.DTMF, "1#");
}

TEST_F(CodecTest, NumbersInTextTags)
{
    struct Case {
        double cost;
        const char* text;
    };
    const Case cases[] = {{0.1, "0.100000"}, {-2.5, "-2.500000"}, {1234567.0, "1234567.000000"}, {0.0, "0.000000"}};
    // Whatever the user's locale, the wire uses a decimal point.
    const char* numeric = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // A decimal comma in the locale would turn 0.1 into "0,100000" if the number were formatted by
    // it. setlocale gives null when the German locale is not installed; the cases then run under
    // the locale already in force.
    for (const Case& c : cases) {
        Record_s r;
        r.Cost = c.cost;
        CSafeMemFile file(512);
        CMFaxRec::WriteFaxRec(file, r);
        Bytes bytes = Contents(file);
        CSafeMemFile in(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
        const unsigned int count = in.ReadUInt16();
        std::string cost;
        for (unsigned int i = 0; i < count; ++i) {
            CTag tag(&in);
            // The fax record has to be walked from its start to reach the cost, because text tags
            // differ in length.
            if (tag.GetTagID() == 25)
                cost = tag.GetStr();
        }
        EXPECT_EQ(cost, c.text);
    }
    if (numeric != nullptr)
        std::setlocale(LC_NUMERIC, "C");

    Audit_s a;
    a.Angle = 90;
    CSafeMemFile file(512);
    CMAudit::WriteAudit(file, a);
    Bytes bytes = Contents(file);
    CSafeMemFile in(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    // Skips 2 + 30 + 10 = 42 bytes, which are the count and the tags 144 to 147, so that the next
    // tag is 148.
    in.Seek(2 + 3 * 10 + 10, 0); // count, three integers, the flag
    CTag angle(&in);
    EXPECT_EQ(angle.GetTagID(), 148);
    // The angle is an integer in the record but travels as text.
    EXPECT_EQ(angle.GetStr(), "90");
}

// A text is never blanked for a character the code page cannot hold, nor for one bad byte.
TEST_F(CodecTest, UnconvertibleCharactersAndBadBytesAreReplacedNotBlanked)
{
    // Changing the variable in mid-test must take effect on the next conversion; TearDown puts
    // back the value from before the test.
    qputenv("LC_ALL", "en_US.UTF-8"); // a western system: code page 1252
    BlackInf_s k;
    k.BlackNum = Zh("Résumé ☺");
    k.Remark = Zh("x😀y号");
    CSafeMemFile file(512);
    CMBlackList::WriteBlackList(file, k);
    // Code page 1252 holds é as the single byte E9 but has no ☺, so the first text is 8 bytes long
    // and ends in a question mark. The emoji takes two UTF-16 units in a QString and must still
    // become one question mark, not two, which makes the second text 4 bytes.
    const Bytes expected = {
        0x03, 0x00,
        0xB0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,                                   // 176 BlackID
        0xB1, 0x02, 0x08, 0, 0, 0, 'R', 0xE9, 's', 'u', 'm', 0xE9, ' ', '?',  // 177 BlackNum
        0xB2, 0x02, 0x04, 0, 0, 0, 'x', '?', 'y', '?',                        // 178 Remark
    };
    EXPECT_EQ(Contents(file), expected);

    // Received in code page 936: a name whose last byte is a lead byte without its trail byte, and
    // a remark with a byte that no character starts with, keep the rest of their text.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    Bytes received = {
        0x02, 0x00,
        0x51, 0x02, 0x06, 0, 0, 0, 'A', 'l', 'i', 'c', 'e', 0xD5,        // 81 SName
        0x62, 0x02, 0x05, 0, 0, 0, 0xD5, 0xC5, 0xFF, 'o', 'k',           // 98 Remark
    };
    CSafeMemFile in(received.data(), static_cast<unsigned int>(received.size()), 0);
    ContactInfo_s c;
    // The earlier name shows that the damaged text is really taken over, neither refused nor
    // blanked.
    c.SName = "earlier";
    CMContactInf::ReadContactInf(in, c);
    // EF BF BD is the replacement character U+FFFD in UTF-8. It stands for the lone lead byte D5
    // at the end of the name.
    EXPECT_EQ(c.SName, Zh("Alice\xEF\xBF\xBD"));
    // D5 C5 is a complete character and is kept; only FF is replaced, and the "ok" behind it
    // survives.
    EXPECT_EQ(c.Remark, Zh("张\xEF\xBF\xBDok"));
}

TEST(TagCodecFits, AWholeRecordFitsAndACutOrDamagedOneDoesNot)
{
    // The smallest building blocks: an integer tag of 10 bytes with the value 7, and a text tag of
    // 8 bytes holding "01".
    const Bytes intTag = {2, 1, 7, 0, 0, 0, 0, 0, 0, 0};
    const Bytes textTag = {4, 2, 2, 0, 0, 0, '0', '1'};
    struct Case {
        const char* name;
        Bytes bytes;
        bool fits;
    };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // Bytes behind a complete record are allowed, since a record may be followed by more of the
    // body. The huge text length of 4294967295 has one byte behind it; a check that added it to
    // the position in 32 bits could wrap round and accept it.
    const Case cases[] = {
        {"two tags", join({{2, 0}, intTag, textTag}), true},
        {"two tags and more behind", join({{2, 0}, intTag, textTag, {9, 9, 9}}), true},
        {"no tags", {0, 0}, true},
        {"nothing", {}, false},
        {"half a count", {1}, false},
        {"count above the tags", join({{3, 0}, intTag, textTag}), false},
        {"integer cut", join({{1, 0}, Bytes(intTag.begin(), intTag.end() - 1)}), false},
        {"text cut", join({{1, 0}, Bytes(textTag.begin(), textTag.end() - 1)}), false},
        {"text count cut", {1, 0, 4, 2, 2, 0}, false},
        {"text count huge", {1, 0, 4, 2, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false},
        {"unknown kind", {1, 0, 4, 3, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // The byte in front puts the record at position 1, so a check that measured from the start
        // of the file instead of the current position would give wrong answers.
        Bytes body = join({{0xEE}, c.bytes});
        CSafeMemFile file(body.data(), static_cast<unsigned int>(body.size()), 0);
        file.ReadUInt8();
        EXPECT_EQ(TagCodec::Fits(file), c.fits) << c.name;
        // Fits only looks ahead: whether the answer is yes or no, the position must be back at the
        // record's start so that a reader can begin there.
        EXPECT_EQ(file.GetPosition(), 1u) << c.name;
    }
}
