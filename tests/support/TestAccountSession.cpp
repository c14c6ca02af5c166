/*
 * Gives each test a live connection between the library and a loopback server, and counts the
 * account replies that arrive. SetUp stores the user and logs it on before connecting; TearDown
 * detaches the window first, then stops sending, closes the connection and unloads the library.
 * Replies reach the window while events are pumped, so the helpers wait by pumping.
 */
#include "TestAccountSession.h"

#include "CDBUser.h"
#include "CServer.h"
#include "CommonDigest.h"
#include "Linkwork.h"
#include "TestPump.h"

void AccountSessionTest::SetUp()
{
    AddressBookTest::SetUp();
    // A Chinese desktop: the wire carries code page 936.
    m_savedLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    UserInfo_s user;
    user.SUserID = 7;
    user.LoginID = QStringLiteral("alice");
    user.SPassWord = MD5String(QStringLiteral("abc"));
    user.SUserName = QStringLiteral("Alice");
    user.FaxTel = QStringLiteral("8007");
    CDBUser::AddLocalUser(user);
    CServer::SetUserInfo(user, true);

    ASSERT_EQ(InitLinkwork(), 1);
    StartSendProc();
    // Account replies are counted even when no forwarder is set, because Reply waits on that
    // count. The first parameter carries the packet's address, the second the asking window.
    m_mainWnd = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam l) -> LResult {
        if (msg == WM_LW_USERINFOREPLY || msg == WM_LW_PASSWORDREPLY || msg == WM_LW_REGISTERREPLY) {
            ++handed;
            if (forward)
                forward(msg, reinterpret_cast<const void*>(w), WndHandle(l));
        } else {
            mainMessages.push_back(msg);
        }
        return 0;
    });
    SetMainWnd(m_mainWnd);
    CreateConnect(u"127.0.0.1", server.Port());
    ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
}

void AccountSessionTest::TearDown()
{
    // Cleared before the target is unregistered, so the library does not keep the handle of a
    // target that is gone.
    SetMainWnd(0);
    UnregisterMsgTarget(m_mainWnd);
    StopSendProc();
    CloseConnect();
    UnInitLinkwork();
    CServer::SetUserInfo(UserInfo_s(), true);
    qputenv("LC_ALL", m_savedLocale);
    AddressBookTest::TearDown();
}

std::vector<TestFaxServer::Frame> AccountSessionTest::Received(uint8_t opcode) const
{
    std::vector<TestFaxServer::Frame> frames;
    for (const TestFaxServer::Frame& frame : server.Frames())
        if (frame.opcode == opcode)
            frames.push_back(frame);
    return frames;
}

bool AccountSessionTest::WaitForRequests(uint8_t opcode, size_t n)
{
    // Received returns all frames so far, so waiting for a second request of the same opcode takes
    // n = 2, not 1.
    return PumpUntil([this, opcode, n] { return Received(opcode).size() >= n; });
}

void AccountSessionTest::Reply(uint8_t opcode, const TestFaxServer::Bytes& body)
{
    // Read before sending, so the reply cannot be missed: with handed at 2, the wait ends when it
    // reaches 3.
    const int before = handed;
    server.SendFrame(opcode, body);
    PumpUntil([this, before] { return handed > before; });
}
