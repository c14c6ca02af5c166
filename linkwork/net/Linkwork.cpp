#include "Linkwork.h"

#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CDBChannelCfg.h"
#include "CDBUsrCfg.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COPLogIn.h"
#include "COutbox.h"
#include "CWaitingReplies.h"
#include "FaxRecordMoves.h"
#include "FaxSendExports.h"
#include "CToviMsg.h"
#include "CommonDigest.h"
#include "CSafeMemFile.h"
#include "CWcsMbsConvert.h"
#include "LocalAddresses.h"
#include "NotStored.h"
#include "Packet.h"
#include "CServer.h"
#include "RegisteredMainWnd.h"
#include "WinTimers.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// The library-wide state, built when the library is loaded. Nothing here creates a Qt object
// before the client calls in, so loading needs no application object.
CClientSocket g_connection;

// "The user name or password holds characters that cannot be sent to the server", "提示".
constexpr int TEXT_UNSENDABLE_LOGON = 40001;
constexpr int TEXT_CAPTION = 1647;

unsigned int g_keepAliveTimer = 0;

// The frames of an upload: the file's parts and the record that names it.
constexpr int OP_FAXFILE = 132;
constexpr int OP_FAXRECORD = 143;

std::thread g_sendThread;
std::atomic<bool> g_sendStop{true};
std::unique_ptr<CEvent> g_sendEnd;
std::atomic<int> g_sendThreads{0};

InsertRecProc g_insertRec = nullptr;
ListRemoveRecProc g_listRemoveRec = nullptr;
UpdateTreeNumProc g_updateTreeNum = nullptr;
MsgCallbackProc g_msgCallback = nullptr;
WndHandle g_mainWnd = 0;
WndHandle g_mainViewWnd = 0;
WndHandle g_loginWnd = 0;

// The end of the traffic (CloseSession without the preferences row): first nothing more leaves,
// then what left is settled. An upload's fate read while the send thread may still write would
// be wrong a moment later: settled as not sent, a fax the thread then wrote whole would go twice.
void EndTraffic()
{
    COutbox::StopSending();
    StopSendProc();
    // The frames of an upload not begun go now, with the connection still up: none leaves after.
    ClearSend(OP_FAXFILE);
    ClearSend(OP_FAXRECORD);
    g_connection.StopAutoConnect();
    g_connection.Close();
    COutbox::EndSending();
    // What the connection's end lost was told; nothing of this session is asked again.
    CWaitingReplies::Forget();
}

// Ends the threads and closes the connection while the application object still exists: the
// socket's notifications and the timers live in its event loop.
void ShutDown()
{
    EndTraffic();
    g_keepAliveTimer = 0;
}

void EnsureShutDownAtExit()
{
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(ShutDown);
        registered = true;
    }
}

// A process that unloads the library without an application object still must not leave a
// joinable send thread behind.
struct SendThreadGuard {
    ~SendThreadGuard() { StopSendProc(); }
} g_sendThreadGuard;

// The send thread: sends whatever is pending, several frames per pass when they are small. With
// nothing to send it sleeps until a packet is queued; while the connection is not up, until it
// comes up (at most 100 ms); when the peer stops reading it waits for room in the socket instead
// of retrying at once.
void SendProc()
{
    constexpr uint32_t kPassBytes = 256 * 1024;
    ++g_sendThreads;
    while (!g_sendStop) {
        const uint32_t pending = g_connection.GetPendingSize();
        if (pending == 0) {
            g_connection.WaitForSendWork(-1);
            continue;
        }
        const bool ok = g_connection.SendData(std::max(pending, kPassBytes), 1);
        if (ok && !g_connection.IsBusy())
            continue;
        if (ok)
            g_connection.WaitWritable(50);
        else
            g_connection.WaitForSendWork(100);
    }
    --g_sendThreads;
    g_sendEnd->Set();
}

} // namespace

CClientSocket& CLinkwork::Connection()
{
    return g_connection;
}

WndHandle CLinkwork::MainWnd()
{
    return g_mainWnd;
}

WndHandle CLinkwork::MainViewWnd()
{
    return g_mainViewWnd;
}

WndHandle CLinkwork::LoginWnd()
{
    return g_loginWnd;
}

void CLinkwork::InsertRec(const Record_s& record)
{
    if (g_insertRec)
        g_insertRec(&record);
}

void CLinkwork::ListRemoveRec(const Record_s& record)
{
    if (g_listRemoveRec)
        g_listRemoveRec(&record);
}

void CLinkwork::UpdateTreeNum(int folderId)
{
    if (g_updateTreeNum)
        g_updateTreeNum(folderId);
}

bool CLinkwork::HasMsgCallback()
{
    return g_msgCallback != nullptr;
}

void CLinkwork::NotifyMsg(int code, const void* data)
{
    if (g_msgCallback)
        g_msgCallback(code, data);
}

void CLinkwork::CopyNotifyText(char16_t (&field)[256], const QString& text)
{
    const qsizetype length = std::min<qsizetype>(text.size(), 255);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), length, field);
    field[length] = u'\0';
}

void CLinkwork::KeepAlive()
{
    if (g_connection.GetState() != CPacketSocket::STATE_CONNECTED)
        return;
    CSafeMemFile empty(512);
    Packet packet(&empty, CPacketSocket::PROTOCOL, OP_KEEPALIVE);
    g_connection.SendPacket(&packet, false);
}

unsigned int CLinkwork::KeepAliveTimer()
{
    return g_keepAliveTimer;
}

int CLinkwork::SendThreadCount()
{
    return g_sendThreads.load();
}

extern "C" {

int InitLinkwork(void)
{
    EnsureShutDownAtExit();
    if (g_keepAliveTimer)
        KillTimer(g_keepAliveTimer);
    g_keepAliveTimer = SetTimer(CLinkwork::KEEPALIVE_INTERVAL_MS, [](unsigned int) { CLinkwork::KeepAlive(); });
    return g_keepAliveTimer != 0 ? 1 : 0; // 0: the calling thread runs no event loop
}

void UnInitLinkwork(void)
{
    if (g_keepAliveTimer)
        KillTimer(g_keepAliveTimer);
    g_keepAliveTimer = 0;
    // What the database still refuses ends with the library; the uploads among it stay named in
    // the reserve file.
    CKeptWrites::ShutDown();
    // The end of the database engine: the user's database is closed.
    CClientDBManager::Disconnect();
}

unsigned long StartSendProc(void)
{
    StopSendProc();
    EnsureShutDownAtExit();
    g_sendStop = false;
    g_sendEnd = std::make_unique<CEvent>(false, false);
    try {
        g_sendThread = std::thread(SendProc);
    } catch (const std::system_error&) {
        g_sendEnd.reset();
        g_sendStop = true;
        return 0;
    }
    return static_cast<unsigned long>(g_sendThread.native_handle());
}

int StopSendProc(void)
{
    g_sendStop = true;
    if (!g_sendEnd)
        return 0;
    g_connection.WakeSender();
    while (!g_sendEnd->Wait(5)) {
    }
    if (g_sendThread.joinable())
        g_sendThread.join();
    g_sendEnd.reset();
    return 1;
}

void SendPacket(Packet* packet, bool handedOver)
{
    g_connection.SendPacket(packet, handedOver);
}

void ClearSend(int opcode)
{
    g_connection.ClearSend(opcode);
}

int IsConnected(void)
{
    return g_connection.GetState() == CPacketSocket::STATE_CONNECTED ? 1 : 0;
}

int IsStillConnecting(void)
{
    return g_connection.IsStillConnecting() ? 1 : 0;
}

unsigned long long ConnectionNumber(void)
{
    return g_connection.ConnectionNumber();
}

unsigned long long ConnectionUp(void)
{
    return g_connection.ConnectionUp();
}

unsigned int BeginConnectionGroup(unsigned long long connection)
{
    return g_connection.BeginGroupOn(connection);
}

int TakeGroupFate(unsigned int group)
{
    switch (g_connection.TakeGroupFate(group)) {
    case CPacketSocket::GROUP_PENDING:
        return LW_GROUP_PENDING;
    case CPacketSocket::GROUP_WRITTEN:
        return LW_GROUP_WRITTEN;
    default:
        return LW_GROUP_DROPPED;
    }
}

int CreateConnect(const char16_t* host, int port)
{
    EnsureShutDownAtExit();
    g_connection.StopAutoConnect();
    g_connection.Close();
    std::vector<std::string> addresses = GetLocalIPv4Addresses();
    if (addresses.empty())
        addresses.emplace_back();   // no address can be bound: an unbound socket
    g_connection.Create(addresses);
    const CWcsMbsConvert hostText(host);
    g_connection.Connect(std::string(hostText.GetMBuf() ? hostText.GetMBuf() : ""),
                         port > 0 ? static_cast<unsigned int>(port) : 0u);
    g_connection.StartAutoConnect();
    return 1;
}

int CloseConnect(void)
{
    g_connection.StopAutoConnect();
    g_connection.Close();
    CWaitingReplies::Forget();
    return CDBUsrCfg::ModiGlobalCfg(CServer::m_UsrPref) ? 1 : 0;
}

int CloseSession(void)
{
    EndTraffic();
    return CDBUsrCfg::ModiGlobalCfg(CServer::m_UsrPref) ? 1 : 0;
}

int LogIn(const char16_t* user, const char16_t* password)
{
    if (g_connection.GetState() != CPacketSocket::STATE_CONNECTED)
        return 0;
    const QString loginId = user ? QString::fromUtf16(user) : QString();
    // Without the user's database the reply could store nothing; an id that cannot name a user
    // folder is refused there.
    if (!CClientDBManager::ConnectDB(loginId))
        return 0;
    bool converted = false;
    const QString digest = MD5String(password ? QString::fromUtf16(password) : QString(), converted);
    if (!converted || !COPLogIn::SendLogIn(loginId, digest, false, QStringLiteral(" "), QStringLiteral(" "))) {
        CToviMsg::ShowMsg(0, TEXT_UNSENDABLE_LOGON, TEXT_CAPTION, MB_OK | MB_ICONWARNING);
        return 0;
    }
    return 1;
}

int RegMsgCallback(MsgCallbackProc callback)
{
    if (!callback)
        return 0;
    g_msgCallback = callback;
    return 1;
}

int GetSendCh(char16_t* out)
{
    if (!out)
        return 0;
    std::vector<ChannelConfig_s> channels;
    CDBChannelCfg::GetChannels(channels);
    int written = 0;
    for (const ChannelConfig_s& channel : channels) {
        // A line of type "02" is not one to send on.
        if (channel.Type == QLatin1String("02"))
            continue;
        const QString number = QString::number(channel.Channel);
        char16_t* slot = out + 256 * written;
        std::copy_n(reinterpret_cast<const char16_t*>(number.utf16()), number.size(), slot);
        slot[number.size()] = u'\0';
        ++written;
    }
    return written;
}

InsertRecProc SetInsertRec(InsertRecProc callback)
{
    return g_insertRec = callback;
}

ListRemoveRecProc SetListRemoveRec(ListRemoveRecProc callback)
{
    return g_listRemoveRec = callback;
}

UpdateTreeNumProc SetUpdateTreeNum(UpdateTreeNumProc callback)
{
    return g_updateTreeNum = callback;
}

WndHandle SetMainWnd(WndHandle wnd)
{
    // The library's message boxes fall back to the main window as their owner.
    SetRegisteredMainWnd(wnd);
    g_mainWnd = wnd;
    TellWaitingNotStored();
    TellWaitingStatusTexts();
    return wnd;
}

WndHandle SetMainViewWnd(WndHandle wnd)
{
    return g_mainViewWnd = wnd;
}

WndHandle SetLoginWnd(WndHandle wnd)
{
    return g_loginWnd = wnd;
}

void StartSending(void)
{
    COutbox::StartSending();
}

void StopSending(void)
{
    COutbox::StopSending();
}

int SendFax(const char16_t* title, const char16_t* numbers, const char16_t* tiffPath, int sendOnTime,
            const char16_t* sendTime, int sendChannel, const char16_t* tradeId)
{
    const auto text = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    return QueueFaxForSending(text(title), text(numbers), text(tiffPath), sendOnTime != 0, text(sendTime),
                              sendChannel, text(tradeId));
}

int GetFaxSendResult(const char16_t* tradeId)
{
    return RequestFaxSendResult(tradeId ? QString::fromUtf16(tradeId) : QString());
}

} // extern "C"
