// Requests the end of their connection leaves unanswered, against the test fax server: for each
// kind (a password change, a change of the user's information, a history fetch) the connection
// ends after the request reached the server and before its answer. The window that asked says
// what may have been done, is usable again with what was typed, and nothing is shown as done;
// after the reconnection the same request goes again and its answer is taken. A request the end
// of its connection left unwritten is told as not done, and never goes out on a later connection.
#include "AccountReply.h"
#include "CDlgChangePW.h"
#include "CDlgSelData.h"
#include "CDlgUserInfo.h"
#include "CServer.h"
#include "CToviFaxCDoc.h"
#include "CommonDigest.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "Packet.h"
#include "TestAccountSession.h"
#include "TestModal.h"
#include "TestPump.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace TestAccountMessages;

class WaitingRepliesTest : public AccountSessionTest {
protected:
    void SetUp() override
    {
        AccountSessionTest::SetUp();
        CServer::SetLogMode(LOGIN_ONLINE);
        forward = [](unsigned int msg, const void* packet, WndHandle asker) {
            if (msg == WM_LW_PASSWORDREPLY)
                CDlgChangePW::ForwardReply(static_cast<const Packet*>(packet), asker);
            else if (msg == WM_LW_USERINFOREPLY)
                CDlgUserInfo::ForwardReply(static_cast<const Packet*>(packet), asker);
        };
    }
    void TearDown() override
    {
        SetPasswordChangeInDoubt(false);
        CServer::SetLogMode(LOGIN_OFFLINE);
        AccountSessionTest::TearDown();
    }

    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(QString::number(id));
    }
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }
    // 修改密码 shown, the old password "abc" and the new one typed, and asked.
    static std::shared_ptr<CDlgChangePW> AskPasswordChange(const QString& newPassword)
    {
        auto dialog = std::make_shared<CDlgChangePW>(7, MD5String(u"abc"_qs));
        dialog->show();
        Item<QLineEdit>(dialog.get(), 1006)->setText(u"abc"_qs);
        Item<QLineEdit>(dialog.get(), 1007)->setText(newPassword);
        Item<QLineEdit>(dialog.get(), 1008)->setText(newPassword);
        Click(dialog.get(), IDOK);
        return dialog;
    }
};

// What a case leaves open while its request waits, and how it is checked afterwards.
struct Asked {
    std::shared_ptr<QObject> window;
    // The window is usable again with what was typed, and nothing shows as done.
    std::function<void()> usableAgain;
    // Asks again (after the reconnection).
    std::function<void()> again;
};

struct Case {
    const char* name;
    uint8_t opcode;         // the request that reaches the server
    unsigned int told;      // what the user is told once the connection ended
    std::function<Asked(WaitingRepliesTest&)> ask;
};

TEST_F(WaitingRepliesTest, ARequestLostWithItsConnectionIsToldAndItsWindowIsUsableAgain)
{
    const QString oldDigest = MD5String(u"abc"_qs);
    const Case cases[] = {
        {"password change", 134, 40624,
         [&](WaitingRepliesTest&) {
             auto dialog = AskPasswordChange(u"new pw"_qs);
             EXPECT_FALSE(Item<QPushButton>(dialog.get(), IDOK)->isEnabled()) << "one request at a time";
             CDlgChangePW* raw = dialog.get();
             return Asked{dialog,
                          [raw, oldDigest] {
                              EXPECT_TRUE(raw->isVisible());
                              EXPECT_TRUE(Item<QPushButton>(raw, IDOK)->isEnabled());
                              EXPECT_EQ(Item<QLineEdit>(raw, 1006)->text(), u"abc"_qs);
                              EXPECT_EQ(Item<QLineEdit>(raw, 1007)->text(), u"new pw"_qs);
                              EXPECT_EQ(Item<QLineEdit>(raw, 1008)->text(), u"new pw"_qs);
                              EXPECT_EQ(CServer::GetUserInfo().SPassWord, oldDigest);
                              EXPECT_TRUE(IsPasswordChangeInDoubt()) << "a refused log-on will say the new one may hold";
                          },
                          [raw] { Click(raw, IDOK); }};
         }},
        {"user information", 133, 40626,
         [&](WaitingRepliesTest&) {
             auto dialog = std::make_shared<CDlgUserInfo>();
             dialog->show();
             Item<QLineEdit>(dialog.get(), 1059)->setText(u"Alicia"_qs);
             Click(dialog.get(), IDOK);
             EXPECT_FALSE(Item<QPushButton>(dialog.get(), IDOK)->isEnabled()) << "one request at a time";
             CDlgUserInfo* raw = dialog.get();
             return Asked{dialog,
                          [raw] {
                              EXPECT_TRUE(raw->isVisible());
                              EXPECT_TRUE(Item<QPushButton>(raw, IDOK)->isEnabled());
                              EXPECT_EQ(Item<QLineEdit>(raw, 1059)->text(), u"Alicia"_qs);
                              EXPECT_EQ(CServer::GetUserInfo().SUserName, u"Alice"_qs);
                          },
                          [raw] { Click(raw, IDOK); }};
         }},
        {"history", 157, 40623,
         [&](WaitingRepliesTest&) {
             auto owner = std::make_shared<QWidget>();
             auto doc = std::make_shared<CToviFaxCDoc>(owner.get());
             const auto ask = [doc] {
                 OnNextModal<CDlgSelData>([](CDlgSelData* dialog) { Click(dialog, IDOK); });
                 doc->OnLoadHistory();
             };
             ask();
             // The document goes before its owner.
             auto both = std::shared_ptr<QObject>(owner.get(), [owner, doc](QObject*) mutable {
                 doc.reset();
                 owner.reset();
             });
             return Asked{both, [] {}, ask};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        server.ClearReceived();
        Asked asked = c.ask(*this);
        ASSERT_TRUE(WaitForRequests(c.opcode, 1));
        EXPECT_TRUE(boxes.isEmpty());

        server.CloseClient();
        EXPECT_TRUE(PumpUntil([&] { return !boxes.isEmpty(); }));
        EXPECT_EQ(boxes, QStringList{Box(c.told)});
        asked.usableAgain();

        // Pressed again once the connection is back, the request goes once more.
        ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
        boxes.clear();
        asked.again();
        EXPECT_TRUE(WaitForRequests(c.opcode, 2));
        EXPECT_EQ(Received(c.opcode).size(), 2u);
        EXPECT_TRUE(boxes.isEmpty());
    }
}

// A request queued as its connection ends, none of it written: the end drops it, the window tells
// that it was not done (not that it may have been), and it never goes out on the next connection,
// where the server would carry out what the user was told was not done.
TEST_F(WaitingRepliesTest, ARequestTheEndOfItsConnectionLeftUnwrittenIsToldNotDoneAndNeverSentLater)
{
    struct UnsentCase {
        const char* name;
        uint8_t opcode;
        unsigned int told;
        std::function<std::shared_ptr<QWidget>()> ask;
    };
    const UnsentCase cases[] = {
        {"password change", 134, 40621,
         [] {
             return std::shared_ptr<QWidget>(AskPasswordChange(u"new pw"_qs));
         }},
        {"user information", 133, 40622,
         [] {
             auto dialog = std::make_shared<CDlgUserInfo>();
             dialog->show();
             Item<QLineEdit>(dialog.get(), 1059)->setText(u"Alicia"_qs);
             Click(dialog.get(), IDOK);
             return std::shared_ptr<QWidget>(dialog);
         }},
    };
    for (const UnsentCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        server.ClearReceived();
        // The client may see its connection up before the server has counted it accepted.
        ASSERT_TRUE(PumpUntil([this] { return server.IsClientConnected(); }));
        const int accepts = server.AcceptCount();
        // Nothing leaves while the send thread stands: the request waits queued as the connection ends.
        ASSERT_NE(StopSendProc(), 0);
        const std::shared_ptr<QWidget> dialog = c.ask();
        EXPECT_FALSE(Item<QPushButton>(dialog.get(), IDOK)->isEnabled()) << "it waits for its answer";
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return !boxes.isEmpty(); }));
        EXPECT_EQ(boxes, QStringList{Box(c.told)});
        EXPECT_TRUE(Item<QPushButton>(dialog.get(), IDOK)->isEnabled());
        EXPECT_FALSE(IsPasswordChangeInDoubt());

        ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == accepts + 1 && IsConnected() != 0; }));
        ASSERT_NE(StartSendProc(), 0u);
        // Everything queued before reaches the server ahead of a frame queued now.
        Packet fence(250, 0, 0xF3, true);
        SendPacket(&fence, false);
        ASSERT_TRUE(WaitForRequests(250, 1));
        EXPECT_TRUE(Received(c.opcode).empty()) << "the request went out on a later connection";
        EXPECT_EQ(boxes, QStringList{Box(c.told)}) << "told once";
    }
}

// An answer takes its request out: the end of the connection after it tells nothing. Each kind
// with the answer that ends it: the password change and the user information by their own reply
// (an acceptance, a refusal), the history by the time answer behind it.
TEST_F(WaitingRepliesTest, AnAnsweredRequestIsNotToldLostWhenItsConnectionEnds)
{
    struct AnsweredCase {
        const char* name;
        uint8_t opcode;
        std::function<std::shared_ptr<QObject>()> ask;
        std::function<void(QObject* window)> answer;
        QStringList told; // what the answer itself says
    };
    const AnsweredCase cases[] = {
        {"password change", 134,
         [] {
             return std::shared_ptr<QObject>(AskPasswordChange(u"x"_qs));
         },
         [this](QObject* window) {
             Reply(134, UserReply(7, nullptr));
             auto* dialog = static_cast<QWidget*>(window);
             EXPECT_TRUE(Item<QPushButton>(dialog, IDOK)->isEnabled());
             EXPECT_TRUE(Item<QLineEdit>(dialog, 1007)->text().isEmpty()) << "answered: the typed password has served";
         },
         {Box(1796)}},
        {"user information refused", 133,
         [] {
             auto dialog = std::make_shared<CDlgUserInfo>();
             dialog->show();
             Item<QLineEdit>(dialog.get(), 1059)->setText(u"Alicia"_qs);
             Click(dialog.get(), IDOK);
             return std::shared_ptr<QObject>(dialog);
         },
         [this](QObject*) { Reply(133, UserReply(5, nullptr)); }, {Box(1774)}},
        {"history", 157,
         [] {
             auto owner = std::make_shared<QWidget>();
             auto doc = std::make_shared<CToviFaxCDoc>(owner.get());
             OnNextModal<CDlgSelData>([](CDlgSelData* dialog) { Click(dialog, IDOK); });
             doc->OnLoadHistory();
             return std::shared_ptr<QObject>(owner.get(), [owner, doc](QObject*) mutable {
                 doc.reset();
                 owner.reset();
             });
         },
         [this](QObject*) {
             ASSERT_TRUE(WaitForRequests(165, 1)) << "the time request behind the history";
             const size_t before = mainMessages.size();
             server.SendFrame(165, TestFaxServer::Bytes(8, 0));
             ASSERT_TRUE(PumpUntil([this, before] {
                 return std::find(mainMessages.begin() + long(before), mainMessages.end(), unsigned(WM_LW_SERVERTIME))
                        != mainMessages.end();
             }));
         },
         {}},
    };
    for (const AnsweredCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        server.ClearReceived();
        const std::shared_ptr<QObject> window = c.ask();
        ASSERT_TRUE(WaitForRequests(c.opcode, 1));
        c.answer(window.get());
        EXPECT_EQ(boxes, c.told);

        boxes.clear();
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
        // A loss is told as the end is handled, well before the connection is back.
        ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    }
}

// Each answer reaches the window that asked: 修改密码 asked in one window, cancelled before the
// answer, then asked again in a new one. The first answer still stores the password it set (the
// window that asked is gone), and is not taken by the second window, which gets its own.
TEST_F(WaitingRepliesTest, EachPasswordAnswerReachesTheWindowThatAskedItAndAClosedOnesStillCounts)
{
    auto first = AskPasswordChange(u"first"_qs);
    ASSERT_TRUE(WaitForRequests(134, 1));
    first->reject();
    first.reset();
    auto second = AskPasswordChange(u"second"_qs);
    ASSERT_TRUE(WaitForRequests(134, 2));

    const std::string firstDigest = MD5String(u"first"_qs).toStdString();
    const std::string secondDigest = MD5String(u"second"_qs).toStdString();
    const auto record = [](const std::string& digest) {
        return TestTagRecord().Int(48, 7).Text(49, "alice").Text(50, digest).Text(51, "Alice").Text(54, "8007");
    };
    boxes.clear();
    const TestTagRecord firstRecord = record(firstDigest);
    Reply(134, UserReply(0, &firstRecord));
    EXPECT_EQ(CServer::GetUserInfo().SPassWord, QString::fromStdString(firstDigest)) << "the server holds it now";
    EXPECT_TRUE(boxes.isEmpty()) << "no window of its own is left to say it";
    EXPECT_TRUE(second->isVisible()) << "the second window's request still waits";
    EXPECT_FALSE(Item<QPushButton>(second.get(), IDOK)->isEnabled());

    const TestTagRecord secondRecord = record(secondDigest);
    Reply(134, UserReply(0, &secondRecord));
    EXPECT_EQ(boxes, QStringList{Box(1797, 0x40, 1648)});
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(CServer::GetUserInfo().SPassWord, QString::fromStdString(secondDigest)) << "the one the server holds last";
}

} // namespace
