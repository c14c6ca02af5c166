/*
 * Pins down what the plain record types hold before any code fills them, and shows that copying
 * carries their members along. A record is built with no arguments and read back, so a changed
 * initialiser in the header shows up here. The copy test uses both ways of copying, construction
 * and assignment, and includes the members with Local in their names. No state is shared, so the
 * tests can run in any order.
 */
#include "Records.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Records, FaxRecordDefaults)
{
    // The four channel and step numbers checked below start at -1, while the identifiers and
    // counters in the loop start at 0, so a test for "not set" must compare with the right one of
    // the two.
    const Record_s r;
    EXPECT_TRUE(r.AuditAlwaysEnable);
    EXPECT_EQ(r.RecCh, -1);
    EXPECT_EQ(r.StepNum, -1);
    EXPECT_EQ(r.BadgeStepNum, -1);
    EXPECT_EQ(r.SendCh, -1);
    for (int v : {r.RecID, r.RecType, r.FolderID, r.LastFolderID, r.SubType, r.FaxID, r.FaxServerID,
                  r.UserID, r.PageNum, r.ResendTime, r.SpaceTime})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(r.Cost, 0.0);
    EXPECT_FALSE(r.SendOnTime);
    EXPECT_FALSE(r.MailFax);
    for (const QString* s : {&r.TradeID, &r.SealExp, &r.Type, &r.OPType, &r.Title, &r.TargetNum, &r.CCNum,
                             &r.CutNum, &r.CopyNum, &r.SendNum, &r.PickupTime, &r.HangupTime, &r.SendTime,
                             &r.RecTime, &r.EndTime, &r.StorePath, &r.CheckExp, &r.BadgeExp, &r.Status,
                             &r.Priority, &r.CostTime, &r.CheckTime, &r.SuccessNum, &r.FailedNum,
                             &r.SendStatus, &r.SentTime, &r.RecGenDate, &r.Remark, &r.Data, &r.OrderNum,
                             &r.DefaultCC, &r.CardID})
        EXPECT_TRUE(s->isEmpty());
}

TEST(Records, OtherDefaults)
{
    const UserInfo_s u;
    EXPECT_TRUE(u.Enable);
    EXPECT_FALSE(u.FaxToEMail);
    EXPECT_FALSE(u.DefaultNum);
    EXPECT_EQ(u.SUserID, 0);

    const UsrCfg_s c;
    EXPECT_EQ(c.bInterval, 1);
    EXPECT_EQ(c.nIntervalMin, 10);
    EXPECT_EQ(c.bPrintDir, 0);

    EXPECT_EQ(Group_s().LocalValue3, 1);

    const BadgeFile_s b;
    EXPECT_EQ(b.PwdLen, 0);
    EXPECT_EQ(b.DataLen, 0);
    EXPECT_EQ(b.Data, nullptr);
    // Sized from the member itself, so the comparison still covers the whole password array if its
    // length changes.
    const char zeros[sizeof b.Password] = {};
    EXPECT_EQ(std::memcmp(b.Password, zeros, sizeof zeros), 0);

    // The cast gives plain numbers to compare, which fixes the values themselves: 1, 2 and 16 are
    // not consecutive, so an enumerator added without a value of its own could shift them.
    EXPECT_EQ(int(QUERY_PRIVATE), 1);
    EXPECT_EQ(int(QUERY_PUBLIC), 2);
    EXPECT_EQ(int(QUERY_ALL), 16);
}

TEST(Records, CopyKeepsLocalMembers)
{
    ContactInfo_s c;
    c.ContactID = 7;
    c.Private = 2;
    c.SName = QStringLiteral("张三");
    c.LocalText = QStringLiteral("picker");
    ContactInfo_s copy = c;
    EXPECT_EQ(copy.ContactID, 7);
    EXPECT_EQ(copy.Private, 2);
    EXPECT_EQ(copy.SName, c.SName);
    EXPECT_EQ(copy.LocalText, QStringLiteral("picker"));

    Record_s r;
    r.AutoPrint = true;
    r.Data = QStringLiteral("spare");
    r.SubType = 5;
    // Default-built first and assigned afterwards, so this goes through the assignment operator,
    // where the contact above goes through the copy constructor.
    Record_s assigned;
    assigned = r;
    EXPECT_TRUE(assigned.AutoPrint);
    EXPECT_EQ(assigned.Data, QStringLiteral("spare"));
    EXPECT_EQ(assigned.SubType, 5);

    BadgeList_s bl;
    bl.LocalText1 = QStringLiteral("a");
    bl.LocalValue = 1;
    bl.LocalText2 = QStringLiteral("b");
    const BadgeList_s blc = bl;
    EXPECT_EQ(blc.LocalText1, QStringLiteral("a"));
    EXPECT_EQ(blc.LocalValue, 1);
    EXPECT_EQ(blc.LocalText2, QStringLiteral("b"));
}
