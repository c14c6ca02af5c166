#pragma once
// The library's one connection, connected to a fresh test fax server with the send thread
// running, a user's database open, and helpers to build the server's replies with the server's
// own encoder.
#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "CPartFile.h"
#include "CServer.h"
#include "CommonPaths.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "TestTagRecord.h"
#include "TestWireReader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using Bytes = TestFaxServer::Bytes;

class OnlineFixture : public ::testing::Test {
protected:
    TestFaxServer server;
    // A registered message callback stays for the process, so every test runs with one: it
    // forwards to this while a test runs. (With a callback, every log-on reply is followed by a
    // channel configuration request, 186.)
    static inline std::function<void(int, const void*)> onMsg;
    struct Box {
        QString text;
        QString caption;
        unsigned int type;
    };
    std::vector<Box> boxes;

    void SetUp() override
    {
        ResetState();
        ListenToMessages();
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int type) {
            boxes.push_back({text, caption, type});
            return IDOK;
        });
        CServer::m_bAllowAutoConnect = true;
        CreateConnect(u"127.0.0.1", server.Port());
        ASSERT_NE(StartSendProc(), 0u);
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
        ASSERT_TRUE(PumpUntil([this] { return server.IsClientConnected(); }));
    }

    void TearDown() override
    {
        SetMainWnd(0);
        SetMainViewWnd(0);
        SetLoginWnd(0);
        CloseSession();
        for (int opcode = 0; opcode < 256; ++opcode)
            ClearSend(opcode);
        // What the library kept ends with the test, as with the program.
        CKeptWrites::ShutDown();
        CClientDBManager::Disconnect();
        COPFaxFile::FreeFaxFile();
        MsgBox::setHandler({});
        onMsg = nullptr;
        ResetState();
    }

    static void ResetState()
    {
        CServer::m_bLogin = false;
        CServer::m_enumLogMode = LOGIN_OFFLINE;
        CServer::m_nServerVer = 0;
        CServer::m_UsrPref = UsrCfg_s();
        CServer::SetUserInfo(UserInfo_s(), true);
    }

    static void ListenToMessages()
    {
        RegMsgCallback([](int code, const void* data) {
            if (onMsg)
                onMsg(code, data);
        });
    }

    // A fresh database named after the running test.
    static void OpenUserDB(QString* loginId = nullptr)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString user = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
        user.replace(QLatin1Char('/'), QLatin1Char('_'));
        user = user.left(120);
        ASSERT_TRUE(CClientDBManager::ConnectDB(user));
        if (loginId)
            *loginId = user;
    }

    // A user taken as logged on (its database open, CServer holding it), as after a log-on.
    static void TakeAsLoggedOn(int userId)
    {
        QString loginId;
        OpenUserDB(&loginId);
        UserInfo_s user;
        user.SUserID = userId;
        user.LoginID = loginId;
        CServer::SetUserInfo(user, true);
    }

    // The user record of a log-on reply: id, log-on id, stored digest and permissions.
    static TestTagRecord UserRecord(int id, const std::string& loginId, const std::string& permissions,
                                    const std::string& digest = "0123456789abcdef0123456789abcdef")
    {
        TestTagRecord user;
        user.Int(48, uint32_t(id)).Text(49, loginId).Text(50, digest).Text(51, "Name " + loginId).Text(59, permissions);
        return user;
    }

    // The log-on reply (opcode 130): the required client version, the result and, on success, the
    // user record and the server version.
    static Bytes LogOnReply(uint8_t result, const TestTagRecord* user, uint32_t serverVersion = 0x0205)
    {
        Bytes body;
        TestFaxServer::PutUInt32(body, 0x03070000);
        body.push_back(result);
        if (user) {
            user->AppendTo(body);
            TestFaxServer::PutUInt32(body, serverVersion);
        }
        return body;
    }

    // The opcodes of every frame the server received since the last ClearReceived, once count
    // of them arrived (or the wait ran out).
    std::vector<uint8_t> WaitOpcodes(size_t count, int timeoutMs = 5000)
    {
        PumpUntil([&] { return server.FrameCount() >= count; }, timeoutMs);
        return server.Opcodes();
    }

    // Sends a reply and waits until the library handled it: a server-time push behind it tells when.
    void Deliver(uint8_t opcode, const Bytes& body)
    {
        // The server-time reply behind the frame marks it handled. Each call's mark carries its own
        // time, a day apart from any other mark, so that the mark of an earlier call (or a
        // delivered server-time frame of the test's own) never ends this call's wait early; the
        // difference to the local clock stays within 32 bits.
        static int64_t mark = 0;
        ++mark;
        const int64_t markTime = mark * 86400;
        server.SendFrame(opcode, body);
        Bytes time;
        TestFaxServer::PutUInt64(time, uint64_t(markTime));
        server.SendFrame(165, time);
        ASSERT_TRUE(PumpUntil([markTime] {
            // The difference was taken against the clock of its moment, a second or so ago.
            const int64_t serverTime = CServer::m_ServerTimeDiff + int64_t(std::time(nullptr));
            return serverTime > markTime - 3600 && serverTime < markTime + 3600;
        }));
    }

    // A file the server sent before a message that names it: complete in the logged-on user's
    // receive folder and registered under a hash of sixteen times tag.
    static QString RegisterPartFile(uint8_t tag, const QByteArray& content)
    {
        const QString path = GetReceiveFilePath(CServer::GetUserInfo(), true) + QStringLiteral("part%1.gif").arg(tag);
        auto* file = new CPartFile;
        EXPECT_TRUE(file->Open(QFile::encodeName(path).toStdString(), FILE_OP_WRITE));
        EXPECT_TRUE(file->SetFileLen(content.size()));
        EXPECT_TRUE(file->WritePacket(0, content.size(), content.constData()));
        file->Close();
        std::memset(file->m_Hash, tag, 16);
        std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
        COPFaxFile::m_arrFaxFile.push_back(file);
        return path;
    }

    // The body of the first received frame of the opcode (empty when there is none).
    Bytes BodyOf(uint8_t opcode) const
    {
        for (const TestFaxServer::Frame& frame : server.Frames())
            if (frame.opcode == opcode)
                return frame.body;
        return {};
    }
};
