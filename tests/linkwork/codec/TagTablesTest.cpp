// The tag tables of every record, written by hand: which field travels under which id, in which
// kind and in which order. Every field holds a distinct value (integers 1000 + the tag id, texts
// "t" + the tag id), one integer of each record is -1 (4,294,967,295 on the wire, or all 64 bits
// set in the two records whose integers are widened with sign), and the decimal fields travel as
// text. A round trip cannot see two fields that swap their ids in the writer and in the reader
// alike; these tables can.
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

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One decoded tag, the unit both sides of a comparison are reduced to. The member that does not
// match the kind stays at zero or empty, so equality can compare all four members without looking
// at the kind first.
struct Tag
{
    int id;
    bool isInt;
    uint64_t number;
    std::string text;

    bool operator==(const Tag& other) const
    {
        return id == other.id && isInt == other.isInt && number == other.number && text == other.text;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Tag. A failed comparison then prints entries such as 3 I 4294967295 or 4 T "t4" instead of raw
// object bytes.
void PrintTo(const Tag& tag, std::ostream* os)
{
    *os << tag.id << (tag.isInt ? " I " + std::to_string(tag.number) : " T \"" + tag.text + "\"");
}

Tag I(int id, uint64_t number) { return {id, true, number, {}}; }
Tag S(int id, const char* text) { return {id, false, 0, text}; }

constexpr uint64_t kMinusOne32 = 4294967295u;        // -1 widened without sign
constexpr uint64_t kMinusOne64 = 0xFFFFFFFFFFFFFFFFu; // -1 widened with sign

// The tags of a tag record written at the start of the file.
std::vector<Tag> Written(CSafeMemFile& file)
{
    // The writer leaves the position behind its last byte, so reading has to start with a rewind.
    file.Seek(0, 0);
    std::vector<Tag> tags;
    // The record's own count drives the loop. If it is lower than the number of tags written,
    // bytes are left over and the position check below fails.
    const unsigned int count = file.ReadUInt16();
    for (unsigned int i = 0; i < count; ++i) {
        // Constructing the CTag reads one tag and moves the file on to the next, so there must be
        // exactly one construction per pass.
        const CTag tag(&file);
        // Passing the text through c_str() ends it at its first zero byte; the table texts contain
        // none.
        tags.push_back(tag.IsInt() ? I(tag.GetTagID(), tag.GetInt()) : S(tag.GetTagID(), tag.GetStr().c_str()));
    }
    // An EXPECT rather than an ASSERT, because GoogleTest's fatal assertions return without a
    // value and do not compile in a function that returns a vector.
    EXPECT_EQ(file.GetPosition(), file.GetLength()) << "bytes after the last tag";
    return tags;
}

// The wire form of a tag record (docs/protocol.md), built without the codec.
std::vector<unsigned char> Encode(const std::vector<Tag>& tags)
{
    // The count takes two bytes, low byte first: the 44 tags of the fax record give 2C 00.
    std::vector<unsigned char> bytes = {static_cast<unsigned char>(tags.size()),
                                        static_cast<unsigned char>(tags.size() >> 8)};
    for (const Tag& tag : tags) {
        // The id has a single byte on the wire, so a table id must not exceed 255. The highest one
        // used here is 254.
        bytes.push_back(static_cast<unsigned char>(tag.id));
        // The kind byte decides how the rest of the tag is laid out: 1 for an integer, 2 for a
        // text.
        bytes.push_back(tag.isInt ? 1 : 2);
        if (tag.isInt) {
            // An integer takes eight bytes whatever its size, low byte first: 1002 is 0x3EA and
            // becomes EA 03 followed by six zero bytes.
            for (int i = 0; i < 8; ++i)
                bytes.push_back(static_cast<unsigned char>(tag.number >> (8 * i)));
        } else {
            // A text is its length in four bytes, low byte first, and then its characters without
            // a terminator: "t4" becomes 02 00 00 00 74 34.
            const uint32_t n = static_cast<uint32_t>(tag.text.size());
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<unsigned char>(n >> (8 * i)));
            bytes.insert(bytes.end(), tag.text.begin(), tag.text.end());
        }
    }
    return bytes;
}

// The record is written as the table says; the table, sent in the reverse order, is read into a
// fresh record that is written as the table says again.
template <class R>
void ExpectTable(const R& record, void (*write)(CSafeMemFile&, const R&), void (*read)(CSafeMemFile&, R&),
                 const std::vector<Tag>& table)
{
    CSafeMemFile out(512);
    write(out, record);
    // Vectors compare element by element, so a tag in the wrong place fails just like a wrong id,
    // kind or value.
    EXPECT_EQ(Written(out), table);

    // Encode supplies the bytes, not the writer under test, so a mistake shared by writer and
    // reader cannot cancel out. The reverse order makes a reader fail that relies on position
    // instead of on the id.
    std::vector<unsigned char> bytes = Encode(std::vector<Tag>(table.rbegin(), table.rend()));
    // bytes is a named local declared before the file, so the buffer outlives the file that was
    // given a pointer to it.
    CSafeMemFile in(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    // A field the reader skips keeps its default here and shows up in the last comparison wherever
    // that default differs from the table.
    R back;
    read(in, back);
    // The reader has to consume the whole record, or whatever is read next from the same file
    // would start in the middle of a tag.
    EXPECT_EQ(in.GetPosition(), in.GetLength());
    CSafeMemFile again(512);
    write(again, back);
    // The input was reversed but the table is expected in its normal order, so the order of
    // writing must not depend on the order of arrival.
    EXPECT_EQ(Written(again), table);
}

} // namespace

TEST(TagTables, FaxRecord)
{
    Record_s r;
    r.FaxID = 1002; r.RecID = -1; r.Type = "t4"; r.OPType = "t5"; r.Title = "t6"; r.FaxServerID = 1007;
    r.UserID = 1008; r.TargetNum = "t9"; r.CCNum = "t10"; r.CutNum = "t11"; r.CopyNum = "t12"; r.SendNum = "t13";
    r.PickupTime = "t14"; r.HangupTime = "t15"; r.SendOnTime = true; r.SendTime = "t17"; r.RecTime = "t18";
    r.EndTime = "t19"; r.PageNum = 1020; r.StorePath = "t21"; r.CheckExp = "t22"; r.BadgeExp = "t23";
    // Cost is the decimal field here: 25.5 has to arrive as the text "25.500000", with six digits
    // after the point.
    r.Status = "t24"; r.Cost = 25.5; r.ResendTime = 1026; r.SpaceTime = 1027; r.Priority = "t28";
    // A flag travels as the integer 0 or 1, and a false one is still written: the table expects
    // I(29, 0), not a missing tag.
    r.AuditAlwaysEnable = false; r.CostTime = "t30"; r.CheckTime = "t31"; r.SuccessNum = "t32"; r.FailedNum = "t33";
    // Unlike RecID, these numbers travel as text, so the -1 of RecCh stays "-1" and is never
    // widened to 4294967295. SendCh below does the same.
    r.SendStatus = "t34"; r.SentTime = "t35"; r.RecCh = -1; r.StepNum = 1037; r.BadgeStepNum = 1038;
    r.RecGenDate = "t39"; r.Remark = "t40"; r.SendCh = 1042; r.OrderNum = "t43"; r.DefaultCC = "t44"; r.MailFax = true;
    r.CardID = "t46";
    // Local fields, which never travel.
    r.RecType = 7; r.FolderID = 8; r.LastFolderID = 9; r.SubType = 10; r.TradeID = "trade"; r.SealExp = "seal";
    r.AutoPrint = true; r.Data = "local";
    // The local fields have no row, so a writer that sent one would add a tag and fail. Id 41 has
    // no row either, which makes 44 tags for the ids 2 to 46.
    ExpectTable<Record_s>(r, CMFaxRec::WriteFaxRec, CMFaxRec::ReadFaxRec, {
        I(2, 1002), I(3, kMinusOne32), S(4, "t4"), S(5, "t5"), S(6, "t6"), I(7, 1007), I(8, 1008), S(9, "t9"),
        S(10, "t10"), S(11, "t11"), S(12, "t12"), S(13, "t13"), S(14, "t14"), S(15, "t15"), I(16, 1), S(17, "t17"),
        S(18, "t18"), S(19, "t19"), I(20, 1020), S(21, "t21"), S(22, "t22"), S(23, "t23"), S(24, "t24"),
        S(25, "25.500000"), I(26, 1026), I(27, 1027), S(28, "t28"), I(29, 0), S(30, "t30"), S(31, "t31"),
        S(32, "t32"), S(33, "t33"), S(34, "t34"), S(35, "t35"), S(36, "-1"), S(37, "1037"), S(38, "1038"),
        S(39, "t39"), S(40, "t40"), S(42, "1042"), S(43, "t43"), S(44, "t44"), I(45, 1), S(46, "t46"),
    });
}

// This table is not in ascending order: 75 stands between 65 and 66, and 76 between 72 and 73. The
// rows follow the order of writing, so sorting them would break the test.
TEST(TagTables, UserInfo)
{
    UserInfo_s u;
    u.SUserID = -1; u.LoginID = "t49"; u.SPassWord = "t50"; u.SUserName = "t51"; u.OrgID = 1052; u.SPosition = "t53";
    u.FaxTel = "t54"; u.FaxExt = "t55"; u.OfficeTel = "t56"; u.OfficeExt = "t57"; u.MobileTel = "t58";
    u.Permission = "t59"; u.Email = "t60"; u.FaxToEMail = true; u.MSN = "t62"; u.QQ = "t63"; u.BadgeList = "t64";
    u.CC = "t65"; u.SendCC = "t75"; u.PersonalChannel = 1066; u.CheckExp = "t67"; u.BadgeExp = "t68";
    // The two neighbouring flags get opposite values, so a swap of ids 72 and 76 is noticed.
    u.Province = "t69"; u.City = "t70"; u.SSection = "t71"; u.DefaultNum = true; u.Enable = false; u.Remark = "t73";
    u.Groups = "t77";
    ExpectTable<UserInfo_s>(u, CMUsrInf::WriteUsrInf, CMUsrInf::ReadUsrInf, {
        I(48, kMinusOne32), S(49, "t49"), S(50, "t50"), S(51, "t51"), I(52, 1052), S(53, "t53"), S(54, "t54"),
        S(55, "t55"), S(56, "t56"), S(57, "t57"), S(58, "t58"), S(59, "t59"), S(60, "t60"), I(61, 1), S(62, "t62"),
        S(63, "t63"), S(64, "t64"), S(65, "t65"), S(75, "t75"), I(66, 1066), S(67, "t67"), S(68, "t68"),
        S(69, "t69"), S(70, "t70"), S(71, "t71"), I(72, 1), I(76, 0), S(73, "t73"), S(77, "t77"),
    });
}

TEST(TagTables, ContactAuditAndChannel)
{
    ContactInfo_s c;
    c.PublicContactID = -1; c.SName = "t81"; c.Department = "t82"; c.SPosition = "t83"; c.Company = "t84";
    c.Address = "t85"; c.FaxTel = "t86"; c.FaxExt = "t87"; c.OfficeTel = "t88"; c.OfficeExt = "t89";
    c.MobileTel = "t90"; c.Email = "t91"; c.MSN = "t92"; c.QQ = "t93"; c.Website = "t94"; c.Province = "t95";
    c.City = "t96"; c.SSection = "t97"; c.Remark = "t98"; c.Groups = "t100";
    // These three stay on this side: they hold values, yet the table has no row for them.
    c.ContactID = 5; c.Private = 1; c.LocalText = "local";
    ExpectTable<ContactInfo_s>(c, CMContactInf::WriteContactInf, CMContactInf::ReadContactInf, {
        I(80, kMinusOne32), S(81, "t81"), S(82, "t82"), S(83, "t83"), S(84, "t84"), S(85, "t85"), S(86, "t86"),
        S(87, "t87"), S(88, "t88"), S(89, "t89"), S(90, "t90"), S(91, "t91"), S(92, "t92"), S(93, "t93"),
        S(94, "t94"), S(95, "t95"), S(96, "t96"), S(97, "t97"), S(98, "t98"), S(100, "t100"),
    });

    Audit_s a;
    // The record carries -1 in both kinds: FaxID as the integer 4294967295 and StartX as the text
    // "-1".
    a.FaxID = -1; a.UserID = 1145; a.BadgeID = 1146; a.Agree = true; a.Angle = 90; a.StartX = -1; a.StartY = 1150;
    // 1.5 is exact in binary, so the float prints as "1.500000" without rounding noise. Page is a
    // number that travels as text, while StepNum beside it is sent as an integer.
    a.Factor = 1.5f; a.Page = 1152; a.StepNum = 1153; a.Remark = "t154"; a.Data = "t155";
    a.RecID = 9; a.DateBadge = true; a.BadeFile = "local";
    ExpectTable<Audit_s>(a, CMAudit::WriteAudit, CMAudit::ReadAudit, {
        I(144, kMinusOne32), I(145, 1145), I(146, 1146), I(147, 1), S(148, "90"), S(149, "-1"), S(150, "1150"),
        S(151, "1.500000"), S(152, "1152"), I(153, 1153), S(154, "t154"), S(155, "t155"),
    });

    // Ids 17 to 29 also occur in the fax record with other meanings. An id identifies a field only
    // together with the type of its record.
    ChannelConfig_s ch;
    ch.CardID = "t17"; ch.Channel = -1; ch.ChannelName = "t19"; ch.TelNum = "t20"; ch.PreNum = "t21";
    ch.FavourableNumInland = "t22"; ch.FavourableNumIntern = "t23"; ch.Type = "t24"; ch.RingTime = 1025;
    ch.Category = "t26"; ch.OrgID = "t27"; ch.Remark = "t28"; ch.Data = "t29";
    // CMAudit, CMChannelCfg and CMAdv use the same function names, so the class in front of the
    // name selects the table being tested.
    ExpectTable<ChannelConfig_s>(ch, CMChannelCfg::WriteAudit, CMChannelCfg::ReadAudit, {
        S(17, "t17"), I(18, kMinusOne32), S(19, "t19"), S(20, "t20"), S(21, "t21"), S(22, "t22"), S(23, "t23"),
        S(24, "t24"), I(25, 1025), S(26, "t26"), S(27, "t27"), S(28, "t28"), S(29, "t29"),
    });
}

// Property_s and SealHis_s widen their integers with sign.
TEST(TagTables, SignedRecords)
{
    Property_s p;
    // InID has id 18 but is written second, between ids 1 and 2. Enable is a plain integer in this
    // record: 1008 has to travel unchanged, not reduced to 1.
    p.IncID = 1001; p.InID = 1018; p.Belong = 1002; p.ID = "t3"; p.SName = "t4"; p.SValue = "t5"; p.Sort = -1;
    p.Remark = "t7"; p.Enable = 1008; p.Use1 = "t9"; p.Use2 = "t16"; p.Use3 = "t17";
    ExpectTable<Property_s>(p, CMProp::WriteProp, CMProp::ReadProp, {
        I(1, 1001), I(18, 1018), I(2, 1002), S(3, "t3"), S(4, "t4"), S(5, "t5"), I(6, kMinusOne64), S(7, "t7"),
        I(8, 1008), S(9, "t9"), S(16, "t16"), S(17, "t17"),
    });

    SealHis_s h;
    h.HisID = 1213; h.FaxID = -1; h.UserBadge = "t215"; h.Kind = "t216"; h.Remark = "t217"; h.Data = "t218";
    ExpectTable<SealHis_s>(h, CMSealHis::WriteSealHis, CMSealHis::ReadSealHis, {
        I(213, 1213), I(214, kMinusOne64), S(215, "t215"), S(216, "t216"), S(217, "t217"), S(218, "t218"),
    });
}

TEST(TagTables, SmallRecords)
{
    GlobalCfg_s g;
    g.HideCC = true; g.CheckExpLast = false; g.BadgeExpLast = true;
    ExpectTable<GlobalCfg_s>(g, CMGlobalCfg::WriteGlobalCfg, CMGlobalCfg::ReadGlobalCfg,
                             {I(33, 1), I(34, 0), I(35, 1)});

    AdvInf_s adv;
    adv.ID = -1; adv.Type = 1251; adv.Content = "t252"; adv.Remark = "t253"; adv.Data = "t254";
    ExpectTable<AdvInf_s>(adv, CMAdv::WriteAudit, CMAdv::ReadAudit,
                          {I(250, kMinusOne32), I(251, 1251), S(252, "t252"), S(253, "t253"), S(254, "t254")});

    BadgeList_s b;
    b.BadgeID = -1; b.BadgeName = "t113"; b.Path = "t114"; b.Type = "t115"; b.Remark = "t116";
    b.LocalText1 = "local"; b.LocalValue = 3; b.LocalText2 = "local";
    ExpectTable<BadgeList_s>(b, CMBadgeInf::WriteBadgeInf, CMBadgeInf::ReadBadgeInf,
                             {I(112, kMinusOne32), S(113, "t113"), S(114, "t114"), S(115, "t115"), S(116, "t116")});

    BlackInf_s k;
    k.BlackID = -1; k.BlackNum = "t177"; k.Remark = "t178";
    ExpectTable<BlackInf_s>(k, CMBlackList::WriteBlackList, CMBlackList::ReadBlackList,
                            {I(176, kMinusOne32), S(177, "t177"), S(178, "t178")});

    InternalCode_s ic;
    ic.RecID = -1; ic.Code = "t193"; ic.Province = "t194"; ic.Remark = "t195"; ic.Data = "t196";
    ExpectTable<InternalCode_s>(ic, CMCodeInf::WriteInternalInf, CMCodeInf::ReadInternalInf,
                                {I(192, kMinusOne32), S(193, "t193"), S(194, "t194"), S(195, "t195"), S(196, "t196")});

    InternationalCode_s xc;
    xc.RecID = 1208; xc.Code = "t209"; xc.Remark = "t210"; xc.Data = "t211";
    ExpectTable<InternationalCode_s>(xc, CMCodeInf::WriteInternationalInf, CMCodeInf::ReadInternationalInf,
                                     {I(208, 1208), S(209, "t209"), S(210, "t210"), S(211, "t211")});

    // The cover and footer records have the same shape with ids ten apart, 224 to 229 and 234 to
    // 239. Because each text names its id, mixing up the two tables shows at once.
    CoverListInf_s cv;
    cv.CoverID = -1; cv.CoverName = "t225"; cv.CoverSubject = "t226"; cv.CoverPath = "t227"; cv.Type = "t228";
    cv.Remark = "t229"; cv.LocalValue = 4; cv.LocalText = "local";
    ExpectTable<CoverListInf_s>(cv, CMCoverInf::WriteCoverInf, CMCoverInf::ReadCoverInf, {
        I(224, kMinusOne32), S(225, "t225"), S(226, "t226"), S(227, "t227"), S(228, "t228"), S(229, "t229"),
    });

    FooterListInf_s ft;
    ft.FooterID = -1; ft.FooterName = "t235"; ft.FooterSubject = "t236"; ft.FooterPath = "t237"; ft.Type = "t238";
    ft.Remark = "t239"; ft.LocalValue = 4; ft.LocalText = "local";
    ExpectTable<FooterListInf_s>(ft, CMFooterInf::WriteFooterInf, CMFooterInf::ReadFooterInf, {
        I(234, kMinusOne32), S(235, "t235"), S(236, "t236"), S(237, "t237"), S(238, "t238"), S(239, "t239"),
    });

    FaxPageCfg_s pc;
    // Both page counts are -1 but travel differently: TotalPage as the text "-1", SentPage as the
    // integer 4294967295.
    pc.UserID = 1245; pc.TotalPage = -1; pc.SentPage = -1; pc.Remark = "t248"; pc.Data = "t249";
    ExpectTable<FaxPageCfg_s>(pc, CMFaxPageCfg::WriteFaxPageCfg, CMFaxPageCfg::ReadFaxPageCfg,
                              {I(245, 1245), S(246, "-1"), I(247, kMinusOne32), S(248, "t248"), S(249, "t249")});

    OrgInf_s o;
    o.OrgID = -1; o.OrgTree = "t129"; o.OrgName = "t130"; o.Remark = "t131";
    ExpectTable<OrgInf_s>(o, CMOrgInf::WriteOrgInf, CMOrgInf::ReadOrgInf,
                          {I(128, kMinusOne32), S(129, "t129"), S(130, "t130"), S(131, "t131")});
}

// The channel state is only read: each tag fills its own field.
TEST(TagTables, ChannelStatus)
{
    // With no writer to compare against, the record is encoded by hand. The ids run downwards from
    // 38 to 32, so a reader that went by position would fill the wrong fields.
    std::vector<unsigned char> bytes = Encode({
        S(38, "t38"), S(37, "t37"), S(36, "t36"), S(35, "t35"), I(34, 1034), I(33, 1033), I(32, kMinusOne32),
    });
    CSafeMemFile file(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    ChStatus_s s;
    ReadChStatus(file, s);
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    // 4294967295 on the wire has to come back as -1, the reverse of the widening seen in the
    // written tables.
    EXPECT_EQ(s.RecordID, -1);
    EXPECT_EQ(s.ChID, 1033);
    EXPECT_EQ(s.chType, 1034);
    EXPECT_EQ(s.CardID, "t35");
    EXPECT_EQ(s.ChStatus, "t36");
    EXPECT_EQ(s.ChNumber, "t37");
    EXPECT_EQ(s.DTMF, "t38");
}
