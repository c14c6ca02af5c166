// The checks before a send over a real user database (the page allowance row): each check's
// message in order, the subject question's two answers and the edge cases of each check.
#include "CClientDBManager.h"
#include "CDBFaxPageCfg.h"
#include "MsgBox.h"
#include "SendValidation.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs CheckSend on an input that passes and is then spoiled in one or more ways, and compares the
// messages shown, their order and the result. No window opens: a callback records each text and
// hands back an answer, which matters for the question about a missing subject. The checks stop at
// the first refusal, so a later fault stays silent. The page allowance comes from the user's row
// in the database, which the last test rewrites from case to case.
constexpr int kUser = 7;

class SendValidationTest : public ::testing::Test {
protected:
    std::vector<UserInfo_s> users;
    std::vector<InternalCode_s> internal;
    std::vector<InternationalCode_s> international;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
        UserInfo_s local;
        local.SUserID = 2;
        local.SUserName = QStringLiteral("李四");
        local.FaxTel = QStringLiteral("88002");
        // The extension is part of the match: 88002:12 counts as this user, plain 88002 does not.
        local.FaxExt = QStringLiteral("12");
        users.push_back(local);
        InternalCode_s code;
        // 010 and 00 below are the prefixes that make a number domestic or international in the
        // cases.
        code.Code = QStringLiteral("010");
        internal.push_back(code);
        InternationalCode_s abroad;
        abroad.Code = QStringLiteral("00");
        international.push_back(abroad);
    }

    void TearDown() override { CClientDBManager::Disconnect(); }

    // Passes every check: every permission, one outside recipient, a subject, one file.
    SendCheckInput Passing() const
    {
        SendCheckInput in;
        // The cases below show what each entry opens: 1 sending, 2 domestic, 3 international, 8
        // inside transfer, 9 outside transfer, 27 several recipients.
        in.permission.ParsePerm(QStringLiteral("1|2|3|8|9|27"));
        in.recipients = QStringLiteral("甲[66001];");
        in.subject = QStringLiteral("报价");
        in.fileCount = 1;
        in.pages = 3;
        in.userId = kUser;
        // The input points at the fixture's lists rather than holding copies, so they must outlive
        // it.
        in.users = &users;
        in.internalCodes = &internal;
        in.internationalCodes = &international;
        in.haveTimes = true;
        in.serverNow = 1000000;
        in.auditAt = in.sendAt = 500;   // in the past, but their options are off
        return in;
    }

    static void Allow(int total, int sent)
    {
        FaxPageCfg_s cfg;
        cfg.UserID = kUser;
        cfg.TotalPage = total;
        cfg.SentPage = sent;
        ASSERT_TRUE(CDBFaxPageCfg::AddFaxPageCfg(cfg));
    }
};

// A case holds a change to a passing input, the texts expected and the result. The defaults fit a
// refusal, with No as the answer.
struct Case {
    const char* name;
    std::function<void(SendCheckInput&)> change;
    QStringList shown;   // texts, in order; the last tells the result unless passes is set
    bool passes = false;
    int answer = IDNO;   // to the subject question
};

TEST_F(SendValidationTest, EachCheckTellsItsMessageInOrder)
{
    // The inner lambda keeps the pointer, not the text; string literals last long enough for the
    // later call.
    const auto perm = [](const char* list) {
        return [list](SendCheckInput& in) { in.permission.ParsePerm(QString::fromLatin1(list)); };
    };
    const Case cases[] = {
        {"passes", [](SendCheckInput&) {}, {}, true},
        {"no send permission, and everything else wrong too", [](SendCheckInput& in) {
             // Recipient and file are missing too, yet just the permission message is expected:
             // that check comes first.
             in.permission.ParsePerm(QStringLiteral("2|3"));
             in.recipients.clear();
             in.fileCount = 0;
         }, {QStringLiteral("你没有发送传真的权限。")}},
        {"no recipient", [](SendCheckInput& in) { in.recipients.clear(); in.cc = QStringLiteral("x"); },
         {QStringLiteral("请选择收件人")}},
        {"bad recipient", [](SendCheckInput& in) { in.recipients = QStringLiteral("甲[abc];"); },
         {QStringLiteral("收件人号码错误。")}},
        {"bad cc", [](SendCheckInput& in) { in.cc = QStringLiteral("乙[66002;"); in.subject.clear(); },
         {QStringLiteral("抄送人号码错误。")}},
        {"no subject, Yes", [](SendCheckInput& in) { in.subject.clear(); in.fileCount = 0; },
         {QStringLiteral("未填写传真主题, 要添加传真主题吗?")}, false, IDYES},
        {"no subject, No: sent without one", [](SendCheckInput& in) { in.subject.clear(); },
         {QStringLiteral("未填写传真主题, 要添加传真主题吗?")}, true, IDNO},
        {"no subject, No, then no file", [](SendCheckInput& in) { in.subject.clear(); in.fileCount = 0; },
         {QStringLiteral("未填写传真主题, 要添加传真主题吗?"), QStringLiteral("传真文件不存在。")}},
        {"two files", [](SendCheckInput& in) { in.fileCount = 2; }, {QStringLiteral("请先合并传真文件。")}},
        // The pages counted are those of the one file sent: with two, the merge comes first.
        {"two files, the pane's pages not counted", [](SendCheckInput& in) { in.fileCount = 2; in.pages = 0; },
         {QStringLiteral("请先合并传真文件。")}},
        {"a file without a page that is no voice message", [](SendCheckInput& in) { in.pages = 0; },
         {QStringLiteral("“转换好的传真”中的文件不是可以读出页面的传真文件，无法发送。请把文档放入“传真文件”列表并转换后再发送。")}},
        {"a voice message has no pages", [](SendCheckInput& in) { in.pages = 0; in.voice = true; }, {}, true},
        {"domestic code without the permission", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|3|8|9|27"));
             // The number starts with 010 and stands in the copies, so copies are checked like
             // recipients.
             in.cc = QStringLiteral("丙[01088886666];");
         }, {QStringLiteral("你没有国内传真权限。")}},
        {"international second number without the permission", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|2|8|9|27"));
             // The first address needs no such permission; the second begins with 00 and must be
             // reached.
             in.recipients = QStringLiteral("甲[66001];丁[008613900001111];");
         }, {QStringLiteral("你没有国际传真权限。")}},
        {"neither domestic nor international permission, an international number first", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|8|9|27"));
             // The international number comes first in the text, but the domestic message is
             // expected: the domestic check goes over the addresses before the international one
             // has its say.
             in.recipients = QStringLiteral("丁[008613900001111];丙[01088886666];");
         }, {QStringLiteral("你没有国内传真权限。")}},
        {"international without the permission, none dialled", perm("1|2|8|9|27"), {}, true},
        {"local user without inside transfer", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|2|3|9|27"));
             in.recipients = QStringLiteral("李四[88002:12];");
         }, {QStringLiteral("你没有内部转发权限。")}},
        {"local user's number without his extension is outside", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|2|3|9|27"));
             in.recipients = QStringLiteral("李四[88002];");
         }, {}, true},
        {"local and other number without outside transfer", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|2|3|8|27"));
             // 88002:12 is covered by 8, but 66001 needs 9, which is left out, so one outside
             // address refuses the whole fax.
             in.recipients = QStringLiteral("李四[88002:12];甲[66001];");
         }, {QStringLiteral("你没有外部转发权限。")}},
        {"one recipient and one copy without several recipients", [](SendCheckInput& in) {
             in.permission.ParsePerm(QStringLiteral("1|2|3|8|9"));
             // One recipient and one copy make two addresses, and more than one needs 27.
             in.cc = QStringLiteral("乙[66002];");
         }, {QStringLiteral("你没有传真群发的许可权!请检查【收件人】和【抄送人】的地址之和是不是大于一个。")}},
        {"a single address without several recipients", perm("1|2|3|8|9"), {}, true},
        {"approval time equal to the server's", [](SendCheckInput& in) {
             in.auditTime = in.hasFlow = true;
             // Both times are 1000000, and equal is not later, so the fax is refused.
             in.auditAt = in.serverNow;
         }, {QStringLiteral("最后签审时间必须晚于当前服务器时间。")}},
        {"approval time past without a flow is not checked", [](SendCheckInput& in) { in.auditTime = true; }, {}, true},
        {"flow without expiry and no schedule: no time check", [](SendCheckInput& in) { in.hasFlow = true; }, {}, true},
        {"scheduled time equal to the server's", [](SendCheckInput& in) {
             in.sendTime = true;
             in.sendAt = in.serverNow;
         }, {QStringLiteral("定时发送时间必须晚于当前服务器时间。")}},
        {"approval time equal to the scheduled time", [](SendCheckInput& in) {
             in.auditTime = in.hasFlow = in.sendTime = true;
             // Both times are 1000060, later than the server's, so the refusal can come only from
             // comparing them with each other.
             in.auditAt = in.sendAt = in.serverNow + 60;
         }, {QStringLiteral("定时发送时间必须晚于最后签审时间。")}},
        {"approval before the scheduled time", [](SendCheckInput& in) {
             in.auditTime = in.hasFlow = in.sendTime = true;
             in.auditAt = in.serverNow + 60;
             // 1000061 is later than 1000060 by one, the smallest whole gap that passes.
             in.sendAt = in.serverNow + 61;
         }, {}, true},
        {"window without its time elements: silent refusal", [](SendCheckInput& in) { in.haveTimes = false; }, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh passing input, so a change does not carry over to the
        // next.
        SendCheckInput in = Passing();
        c.change(in);
        QStringList shown;
        std::vector<unsigned int> flags;
        const bool passed = CheckSend(in, [&](const QString& text, unsigned int f) {
            shown << text;
            flags.push_back(f);
            // The same answer goes back for whatever is shown; the default IDNO lets a case go
            // past the subject question to the next check.
            return c.answer;
        });
        EXPECT_EQ(passed, c.passes) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        // The two lists grow together, so one index fits both. The subject question is expected
        // with flags 0x24, the other messages with 0x30.
        for (size_t i = 0; i < flags.size(); ++i)
            EXPECT_EQ(flags[i], shown[int(i)].startsWith(QStringLiteral("未填写")) ? 0x24u : 0x30u) << c.name;
    }
}

TEST_F(SendValidationTest, PageAllowanceLimitsThePreviewsPages)
{
    struct Allowance {
        const char* name;
        int total, sent;   // total -2: no row
        int pages;
        int totalAllowance, remaining;
        QStringList shown;
    };
    // 10 less 8 leaves 2, too few for 3 pages; 10 less 7 leaves 3, just enough. A total of -1
    // means no limit, although the remainder is then -1 less 50, or -51, so the remainder alone
    // cannot decide. Without a row the total is -1 as well, and 300 pages pass even with 0
    // remaining.
    const Allowance cases[] = {
        {"two pages left for three", 10, 8, 3, 10, 2, {QStringLiteral("您共计只可以发送 2 页传真。")}},
        {"exactly the pages left", 10, 7, 3, 10, 3, {}},
        {"nothing allowed", 0, 0, 1, 0, 0, {QStringLiteral("你已经没有可发送的页数授权。")}},
        {"nothing allowed, even without pages", 0, 0, 0, 0, 0, {QStringLiteral("你已经没有可发送的页数授权。")}},
        {"no limit", -1, 50, 300, -1, -51, {}},
        {"no row", -2, 0, 300, -1, 0, {}},
    };
    for (const Allowance& c : cases) {
        // The row of the previous round is removed first, so the case without a row finds none and
        // the others start from their own figures.
        CDBFaxPageCfg::DelFaxPageCfg(kUser);
        if (c.total != -2)
            Allow(c.total, c.sent);
        EXPECT_EQ(GetTotalPageAllowance(kUser), c.totalAllowance) << c.name;
        EXPECT_EQ(GetRemainingPages(kUser), c.remaining) << c.name;
        SendCheckInput in = Passing();
        in.pages = c.pages;
        // Only a voice message goes without pages.
        in.voice = c.pages == 0;
        QStringList shown;
        const bool passed = CheckSend(in, [&](const QString& text, unsigned int) {
            shown << text;
            return IDOK;
        });
        EXPECT_EQ(passed, c.shown.isEmpty()) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

} // namespace
