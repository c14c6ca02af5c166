// The password change against the test fax server: the checks in order, the request's bytes, and
// the server's answers.
#include "CDBUser.h"
#include "CDlgChangePW.h"
#include "CServer.h"
#include "CommonDigest.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "Packet.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "TestAccountSession.h"
#include "TestPump.h"
#include "UiString.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace TestAccountMessages;

// Drives the password dialog through its three edits and its OK button, then checks both ends: the
// requests the test server received under opcode 134, and the digest held by the session and the
// local database. A test types, clicks, waits until the request has arrived, and only then feeds
// an answer in with Reply. Answers reach the dialog through the forward hook set in SetUp, so
// without that hook no reply would be acted on. The session's user starts with the digest of
// "abc", which is the old password the tests type.
class ChangePasswordTest : public AccountSessionTest {
protected:
    void SetUp() override
    {
        // The base goes first, so the log mode and the hook set below are what each test starts
        // with, whatever the base has set.
        AccountSessionTest::SetUp();
        // Alice logged on online: the change is asked of the server, not held for a log-on.
        CServer::SetLogMode(LOGIN_ONLINE);
        // Other messages pass without effect. The asker goes along with the packet because a
        // dialog takes only the answer to its own request.
        forward = [](unsigned int msg, const void* packet, WndHandle asker) {
            if (msg == WM_LW_PASSWORDREPLY)
                CDlgChangePW::ForwardReply(static_cast<const Packet*>(packet), asker);
        };
    }
    static QLineEdit* Edit(CDlgChangePW& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }
    static void Type(CDlgChangePW& dialog, const QString& old, const QString& fresh, const QString& repeat)
    {
        Edit(dialog, 1006)->setText(old);
        Edit(dialog, 1007)->setText(fresh);
        Edit(dialog, 1008)->setText(repeat);
    }
    static void ClickOk(CDlgChangePW& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    }
    // The dialog asks the change from "abc" to "new pw", and the server has the request.
    void AskChange(CDlgChangePW& dialog)
    {
        // Counted before the click, so the wait is for this request and not an earlier one: on the
        // second refusal one is already there, and the wait is for two. A failed ASSERT here
        // leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const size_t asked = Received(134).size();
        Type(dialog, u"abc"_qs, u"new pw"_qs, u"new pw"_qs);
        ClickOk(dialog);
        ASSERT_TRUE(WaitForRequests(134, asked + 1));
    }
    // The record a server answer carries for user 7. Tag 48 holds the user's number and tag 50 the
    // digest; only the digest differs between callers.
    static TestTagRecord UserRecord(const std::string& digest)
    {
        return TestTagRecord().Int(48, 7).Text(49, "alice").Text(50, digest).Text(51, "Alice").Text(54, "8007");
    }
};

TEST_F(ChangePasswordTest, ChecksInOrderBeforeAnythingIsSent)
{
    const UserInfo_s user = CServer::GetUserInfo();
    CDlgChangePW dialog(user.SUserID, user.SPassWord);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), LoadUiString(1624));
    for (int id : {1006, 1007, 1008})
        EXPECT_EQ(Edit(dialog, id)->echoMode(), QLineEdit::Password) << id;
    SaveScreen(&dialog, u"CDlgChangePW"_qs);
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    struct Case {
        QString old, fresh, repeat;
        unsigned int message;
        int focus;
    };
    // Each row passes the checks before the one it should fail, which fixes their order: old
    // password, length of the new one, then the repeat. With 21 characters the repeat matches, so
    // only the length can be refused; "Secret" and "secret" differ in case alone and fail the
    // repeat.
    const Case cases[] = {
        {QString(), QString(), QString(), 1792, 1006},           // wrong before any length check
        {u"abd"_qs, u"x"_qs, u"x"_qs, 1792, 1006},
        {u"ABC"_qs, u"x"_qs, u"x"_qs, 1792, 1006},                // letter case counts
        {u"abc"_qs, QString(), QString(), 1794, 1007},
        {u"abc"_qs, QString(21, u'n'), QString(21, u'n'), 1794, 1007},
        {u"abc"_qs, u"Secret"_qs, u"secret"_qs, 1795, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Emptied for each case, so the one-entry list below also proves that the first failed
        // check stops the later ones.
        boxes.clear();
        Type(dialog, c.old, c.fresh, c.repeat);
        ClickOk(dialog);
        EXPECT_EQ(boxes, QStringList{Box(c.message)});
        EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>(QString::number(c.focus)));
    }
    // Gives a request sent by mistake time to arrive; checked at once, an empty list would prove
    // little.
    PumpFor(50);
    EXPECT_TRUE(Received(134).empty());

    // 20 characters pass, and the request goes out; the boxes are emptied.
    boxes.clear();
    Type(dialog, u"abc"_qs, QString(20, u'n'), QString(20, u'n'));
    ClickOk(dialog);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_TRUE(WaitForRequests(134, 1));
    EXPECT_TRUE(Edit(dialog, 1006)->text().isEmpty());
    EXPECT_TRUE(Edit(dialog, 1007)->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible()) << "waits for the answer";
}

TEST_F(ChangePasswordTest, RequestBytesForUserSevenAndAbc)
{
    // The number and digest are given outright, not taken from the session, so the expected bytes
    // are fixed. The new password equals the old one, and the dialog lets that through.
    CDlgChangePW dialog(7, MD5String(u"abc"_qs));
    dialog.show();
    Type(dialog, u"abc"_qs, u"abc"_qs, u"abc"_qs);
    ClickOk(dialog);
    ASSERT_TRUE(WaitForRequests(134, 1));
    const TestFaxServer::Frame frame = Received(134).front();
    EXPECT_EQ(frame.protocol, 0xF3);
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    // User 7 as four bytes, low byte first, then the digest's length 32 (0x20) as two bytes. With
    // the 32 hex digits that follow, the body is 4 + 2 + 32 = 38 bytes.
    TestFaxServer::Bytes expected = {0x07, 0x00, 0x00, 0x00, 0x20, 0x00};
    expected.insert(expected.end(), digest.begin(), digest.end());
    EXPECT_EQ(frame.body, expected);
    EXPECT_EQ(frame.body.size(), 38u);
    const auto decoded = DecodePasswordRequest(frame.body);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->userId, 7u);
    EXPECT_EQ(decoded->digest, digest);
}

TEST_F(ChangePasswordTest, RefusalsKeepTheDialogAndSuccessStoresTheNewDigest)
{
    // Must be the digest of the very text AskChange types, or the success at the end would compare
    // unlike values.
    const std::string newDigest = MD5String(u"new pw"_qs).toStdString();
    const UserInfo_s user = CServer::GetUserInfo();
    CDlgChangePW dialog(user.SUserID, user.SPassWord);
    dialog.show();
    const TestTagRecord record = UserRecord(newDigest);
    // The refusals carry the complete record with the new digest, so an unchanged session digest
    // shows that the answer's code decides, not the presence of a record. Each pass asks again
    // from the same dialog, which must therefore stay usable after a refusal.
    for (uint8_t refusal : {6, 7, 8}) {
        SCOPED_TRACE(int(refusal));
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(AskChange(dialog));
        Reply(134, UserReply(refusal, &record));
        EXPECT_EQ(boxes, QStringList{Box(1796)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(CServer::GetUserInfo().SPassWord, MD5String(u"abc"_qs));
    }
    // A success whose record is cut short, or names another user, changes nothing either.
    boxes.clear();
    TestFaxServer::Bytes cut = UserReply(0, &record);
    // The code still says success, but the last three bytes are gone.
    cut.resize(cut.size() - 3);
    ASSERT_NO_FATAL_FAILURE(AskChange(dialog));
    Reply(134, cut);
    // The dialog asked for user 7 and this record names user 8, though it holds the right digest.
    const TestTagRecord stranger = TestTagRecord().Int(48, 8).Text(50, newDigest);
    ASSERT_NO_FATAL_FAILURE(AskChange(dialog));
    Reply(134, UserReply(0, &stranger));
    EXPECT_EQ(boxes, (QStringList{Box(1796), Box(1796)}));
    EXPECT_EQ(CServer::GetUserInfo().SPassWord, MD5String(u"abc"_qs));

    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(AskChange(dialog));
    // The same record as in the refusals; now code 0 lets it through.
    Reply(134, UserReply(0, &record));
    EXPECT_EQ(boxes, QStringList{Box(1797, 0x40, 1648)});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(CServer::GetUserInfo().SPassWord, QString::fromStdString(newDigest));
    // The session's copy and the stored row are separate, and both must have the new digest, so
    // the row is read back from the database.
    UserInfo_s stored;
    ASSERT_TRUE(CDBUser::GetLocalUser(7, stored));
    EXPECT_EQ(stored.SPassWord, QString::fromStdString(newDigest));
}

TEST_F(ChangePasswordTest, AReplyNoDialogAskedForIsDroppedAndOfflineNothingIsSent)
{
    const TestTagRecord record = UserRecord("0123");
    // A success for the right user with a digest unlike the current one, so storing it by mistake
    // would show in the next check.
    Reply(134, UserReply(0, &record));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(CServer::GetUserInfo().SPassWord, MD5String(u"abc"_qs));
    {
        // The block ends this dialog's life before the offline part, which then has a single
        // dialog of its own.
        CDlgChangePW open(7, MD5String(u"abc"_qs));
        open.show();
        Reply(134, UserReply(0, &record));
        EXPECT_TRUE(boxes.isEmpty()) << "an open dialog that did not ask takes no answer";
        EXPECT_TRUE(open.isVisible());
    }
    EXPECT_EQ(CServer::GetUserInfo().SPassWord, MD5String(u"abc"_qs));
    // Both replies were handed on, so the silence above comes from dropping them and not from
    // replies that never arrived.
    EXPECT_EQ(handed, 2);

    // Not connected: said, nothing sent.
    CloseConnect();
    // The typed texts would pass every check of the first test, so the one box can only be about
    // the connection.
    CDlgChangePW dialog(7, MD5String(u"abc"_qs));
    dialog.show();
    Type(dialog, u"abc"_qs, u"x"_qs, u"x"_qs);
    ClickOk(dialog);
    EXPECT_EQ(boxes, QStringList{Box(1758)});
}

} // namespace
