/*
 * Checks how a permission list in text form becomes a set of granted numbers, which query answers
 * for which number, and how the static server state starts and changes. The permission tests parse
 * lists into objects of their own. The server tests work on static members that live as long as
 * the process, so what one of them sets stays set for whatever runs after it. Setting a user also
 * parses that user's permission text, which is where the two halves meet.
 */
#include "CServer.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Stops at the first number that is missing. An empty list gives true, so the case with the empty
// text is really tested by its denied numbers alone.
bool Granted(const CPermission& p, std::initializer_list<int> numbers)
{
    for (int n : numbers)
        if (!p.HasPerm(static_cast<USER_PERMISSION>(n)))
            return false;
    return true;
}

} // namespace

TEST(CPermission, ParsePermLists)
{
    struct Case {
        const char16_t* list;
        std::initializer_list<int> granted;
        std::initializer_list<int> denied;
    };
    // The lists are split at the bars and empty pieces grant nothing: "|1||3|" gives 1 and 3, but
    // not 0. A piece without digits counts as 0, so "x|5" grants 0 and 5. Leading blanks and signs
    // are accepted, "12abc" reads as 12, and 99999999999 is held at the largest int, 2147483647.
    // The wholly empty text grants nothing, not even 0.
    const Case cases[] = {
        {u"1|2|23", {1, 2, 23}, {0, 3, 4, 13}},
        {u"|1||3|", {1, 3}, {0, 2}},
        {u"x|5", {0, 5}, {1}},
        {u"", {}, {0, 1}},
        {u" 7|+8|-2|12abc|99999999999", {7, 8, -2, 12, 2147483647}, {1}},
    };
    for (const Case& c : cases) {
        CPermission p;
        p.ParsePerm(QString::fromUtf16(c.list));
        EXPECT_TRUE(Granted(p, c.granted)) << QString::fromUtf16(c.list).toStdString();
        for (int n : c.denied)
            EXPECT_FALSE(p.HasPerm(static_cast<USER_PERMISSION>(n)))
                << QString::fromUtf16(c.list).toStdString() << " " << n;
    }
}

TEST(CPermission, QueriesFollowTheirNumbers)
{
    // Pairs a permission number with the member function that must answer for it, so one loop can
    // call them all through the pointer.
    struct Query {
        int number;
        bool (CPermission::*query)() const;
    };
    const Query queries[] = {
        {1, &CPermission::EnableSendFax},        {2, &CPermission::EnableInternal},
        {3, &CPermission::EnableInternational},  {4, &CPermission::EnableAudit},
        {8, &CPermission::EnableInsideTrans},    {9, &CPermission::EnableOutsideTrans},
        {11, &CPermission::EnableFaxSave},       {13, &CPermission::EnableFaxAudit},
        {14, &CPermission::EnableFaxBadge},      {17, &CPermission::EnableRecHallFax},
        {18, &CPermission::EnableReadHallFax},   {19, &CPermission::EnableCutHallFax},
        {20, &CPermission::EnableCopyHallFax},   {21, &CPermission::EnableOtherFax},
        {22, &CPermission::EnableBadgeEdit},     {23, &CPermission::EnablePublicContact},
        {24, &CPermission::EnablePublicFooters}, {25, &CPermission::EnablePublicCovers},
        {26, &CPermission::EnableInnerUsers},    {27, &CPermission::EnableMultiSend},
        {28, &CPermission::EnableSetSendCh},     {29, &CPermission::EnableSetRecCC},
        {30, &CPermission::EnablePrintFax},
    };
    // Grants one number at a time and asks all the queries, so that exactly one may say yes.
    // Asking only the matching query would miss one that answers for a second number as well.
    for (const Query& q : queries) {
        CPermission p;
        p.ParsePerm(QString::number(q.number));
        for (const Query& other : queries)
            EXPECT_EQ((p.*other.query)(), other.number == q.number) << q.number << " vs " << other.number;
        // This query depends on no number: it holds whichever single permission was granted, and
        // below for an object that parsed nothing.
        EXPECT_TRUE(p.EnableProperty());
    }
    EXPECT_TRUE(CPermission().EnableProperty());
}

TEST(CServer, StartsOfflineAndLoggedOut)
{
    EXPECT_TRUE(CServer::IsOffline());
    EXPECT_EQ(CServer::GetLogMode(), LOGIN_OFFLINE);
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_TRUE(CServer::m_bAllowAutoConnect);
    EXPECT_EQ(CServer::m_nServerVer, 0u);
    EXPECT_EQ(CServer::m_ServerTimeDiff, 0);
    EXPECT_EQ(CServer::m_UsrPref.nIntervalMin, 10);
    EXPECT_TRUE(CServer::GetServerMsg().isEmpty());

    CServer::SetLogMode(LOGIN_ONLINE);
    EXPECT_FALSE(CServer::IsOffline());
    // The mode is static, so it is put back to offline for the tests that follow in the same
    // process.
    CServer::SetLogMode(LOGIN_OFFLINE);
    EXPECT_TRUE(CServer::IsOffline());
}

TEST(CServer, SetUserInfoReplacesUserAndPermissions)
{
    UserInfo_s first;
    first.SUserID = 5;
    first.LoginID = QStringLiteral("alice");
    first.Permission = QStringLiteral("1|2|23");
    CServer::SetUserInfo(first, true);
    EXPECT_EQ(CServer::GetUserInfo().LoginID, QStringLiteral("alice"));
    EXPECT_TRUE(CServer::Permission.EnableSendFax());
    EXPECT_TRUE(CServer::Permission.EnablePublicContact());

    UserInfo_s second;
    second.SUserID = 6;
    second.LoginID = QStringLiteral("张三");
    second.Permission = QStringLiteral("30");
    // The new list holds only 30. Were it added to the old "1|2|23" instead of replacing it, the
    // three refusals below would fail, and one user would keep the rights of the one before.
    CServer::SetUserInfo(second, false);
    const UserInfo_s now = CServer::GetUserInfo();
    EXPECT_EQ(now.SUserID, 6);
    EXPECT_EQ(now.LoginID, QStringLiteral("张三"));
    EXPECT_FALSE(CServer::Permission.EnableSendFax());
    EXPECT_FALSE(CServer::Permission.EnableInternal());
    EXPECT_FALSE(CServer::Permission.EnablePublicContact());
    EXPECT_TRUE(CServer::Permission.EnablePrintFax());

    // The caller's record is copied, not referenced.
    second.LoginID = QStringLiteral("changed");
    EXPECT_EQ(CServer::GetUserInfo().LoginID, QStringLiteral("张三"));
}
