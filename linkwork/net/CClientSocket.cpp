#include "CClientSocket.h"

#include "CDBUser.h"
#include "CLinkwork.h"
#include "CMUsrInf.h"
#include "COPChannelCfg.h"
#include "COPDBSync.h"
#include "COPFaxPageCfg.h"
#include "COPFlashFile.h"
#include "COPSTime.h"
#include "CWcsMbsConvert.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "Linkwork.h"
#include "OpEntries.h"
#include "Packet.h"
#include "TagCodec.h"
#include "WinTimers.h"

#include <cstring>
#include <ctime>
#include <memory>

CClientSocket::CClientSocket() = default;

CClientSocket::~CClientSocket()
{
    StopAutoConnect();
    if (m_reLogOnTimer)
        KillTimer(m_reLogOnTimer);
}

bool CClientSocket::Create(const std::vector<std::string>& addresses)
{
    if (addresses.empty())
        return false;
    m_addresses = addresses;
    m_addressIndex = 0;
    return CAsyncSocketEx::Create(0, SOCKTYPE_STREAM, ALL_EVENTS, m_addresses[0].c_str());
}

bool CClientSocket::Create()
{
    if (m_addresses.empty())
        return false;
    m_addressIndex = (m_addressIndex + 1) % m_addresses.size();
    return CAsyncSocketEx::Create(0, SOCKTYPE_STREAM, ALL_EVENTS, m_addresses[m_addressIndex].c_str());
}

bool CClientSocket::Connect(const std::string& host, unsigned int port)
{
    m_host = host;
    m_port = port;
    return CPacketSocket::Connect(host.c_str(), port);
}

bool CClientSocket::Connect()
{
    if (m_host.empty() || m_port == 0)
        return false;
    return CPacketSocket::Connect(m_host.c_str(), m_port);
}

void CClientSocket::StartAutoConnect()
{
    StopAutoConnect();
    m_autoConnectTimer = SetTimer(AUTO_CONNECT_INTERVAL_MS, [this](unsigned int) { AutoConnectTick(); });
}

void CClientSocket::StopAutoConnect()
{
    if (m_autoConnectTimer)
        KillTimer(m_autoConnectTimer);
    m_autoConnectTimer = 0;
}

void CClientSocket::AutoConnectTick()
{
    if (!CServer::m_bAllowAutoConnect) {
        if (IsOpen())
            Close();
        return;
    }
    if (GetState() == STATE_CONNECTED)
        return;
    Close();
    if (Create() && !m_host.empty() && m_port != 0)
        Connect();
}

void CClientSocket::HandleConnected()
{
    if (m_reLogOnTimer)
        KillTimer(m_reLogOnTimer);
    m_reLogOnTimer = SetTimer(1, [this](unsigned int id) { ReLogOnTick(id); });
}

void CClientSocket::ReLogOnTick(unsigned int id)
{
    KillTimer(id);
    if (id == m_reLogOnTimer)
        m_reLogOnTimer = 0;
    if (CServer::m_bLogin && GetState() == STATE_CONNECTED && kReLogOnSender) {
        const UserInfo_s user = CServer::GetUserInfo();
        kReLogOnSender(user.LoginID, user.SPassWord);
    }
}

void CClientSocket::OnError(int code)
{
    if (code == ERR_PROTOCOL || code == ERR_TOO_LARGE)
        Close();
}

void CClientSocket::UpdateLocal()
{
    SendMessage(CLinkwork::MainViewWnd(), WM_LW_RELOADLISTS, 0, 0);
}

void CClientSocket::ForwardToMainFrame(unsigned int msg, Packet* packet)
{
    SendMessage(CLinkwork::MainWnd(), msg, reinterpret_cast<WParam>(packet), 0);
}

void CClientSocket::HandleServerTime(Packet* packet)
{
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const auto serverTime = static_cast<int64_t>(body.ReadUInt64());
    CServer::m_ServerTimeDiff = serverTime - static_cast<int64_t>(std::time(nullptr));
}

LOGIN_CODE CClientSocket::ErrToLocal(int result)
{
    switch (result) {
    case 2:
        return LOGIN_NOUSER;
    case 3:
        return LOGIN_BADPASSWORD;
    case 4:
        return LOGIN_ALREADYON;
    case 14:
        return LOGIN_DISABLED;
    case 15:
        return LOGIN_BADDOMAINUSER;
    case 16:
        return LOGIN_TOOMANY;
    default:
        return LOGIN_SUCCESS;
    }
}

namespace {

// A whole tag record of at least one tag at the position (left there): a record of no tags
// names no user either.
bool HasUserRecord(CSafeMemFile& body)
{
    if (!TagCodec::Fits(body))
        return false;
    const unsigned int start = body.GetPosition();
    const unsigned int tags = body.ReadUInt16();
    body.Seek(static_cast<long>(start), 0);
    return tags > 0;
}

} // namespace

bool CClientSocket::HandleLogin(Packet* reply)
{
    if (!reply || CServer::m_bLogin)
        return false;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(reply->pBuffer), reply->size, 0);
    body.ReadUInt32(); // the client version the server requires: the log-on window's business
    LOGIN_CODE code = ErrToLocal(body.ReadUInt8());
    if (code == LOGIN_SUCCESS && !HasUserRecord(body))
        code = LOGIN_BADREPLY;
    if (CLinkwork::HasMsgCallback()) {
        CLinkwork::NotifyMsg(LW_NOTIFY_LOGIN, &code);
        COPChannelCfg::SendFetchChCfg();
    }
    if (code != LOGIN_SUCCESS)
        return false;

    UserInfo_s user;
    CMUsrInf::ReadUsrInf(body, user);
    CServer::m_nServerVer = body.ReadUInt32();
    UserInfo_s stored;
    if (CDBUser::GetLocalUser(user.SUserID, stored))
        CDBUser::ModiLocalUser(user);
    else
        CDBUser::AddLocalUser(user);
    CServer::SetUserInfo(user, true);
    CServer::m_enumLogMode = LOGIN_ONLINE;

    // A marker that cannot be written in the wire code page is as good as none: everything is
    // asked for.
    const CWcsMbsConvert marker(CServer::m_UsrPref.strDBSyncData);
    std::string sync = marker.IsConverted() && marker.GetMBuf() ? marker.GetMBuf() : "";
    COPDBSync::SendDBSync(sync);
    CServer::m_bLogin = true;

    COPFaxPageCfg::SendFaxPageCfg(static_cast<unsigned int>(user.SUserID));
    COPFlashFile::SendFetchList();
    COPSTime::SendReqTime();
    COPChannelCfg::SendFetchChCfg();
    return true;
}

void CClientSocket::OnLoginReply(Packet* packet)
{
    auto* copy = new Packet(packet->opcode, packet->size, PROTOCOL, true);
    if (packet->size)
        std::memcpy(copy->pBuffer, packet->pBuffer, packet->size);
    const WndHandle loginWnd = CLinkwork::LoginWnd();
    if (IsWindow(loginWnd)) {
        // The log-on window owns the copy from here and deletes it.
        SendMessage(loginWnd, WM_LW_LOGINREPLY, reinterpret_cast<WParam>(copy), 0);
        return;
    }
    std::unique_ptr<Packet> owned(copy);
    if (kLoginReplyHandler)
        kLoginReplyHandler(owned.get());
}

bool CClientSocket::PacketReceived(Packet* packet)
{
    if (!packet)
        return false;
    switch (packet->opcode) {
    case 130:
        OnLoginReply(packet);
        break;
    case 133:
        ForwardToMainFrame(WM_LW_USERINFOREPLY, packet);
        break;
    case 134:
        ForwardToMainFrame(WM_LW_PASSWORDREPLY, packet);
        break;
    case 165:
        HandleServerTime(packet);
        break;
    case 175:
        ForwardToMainFrame(WM_LW_AUDITERROR, packet);
        break;
    default:
        if (PacketHandler handler = FindPacketHandler(packet->opcode))
            handler(packet);
        break;
    }
    return true;
}
