#include "CClientSocket.h"

#include "CDBBadge.h"
#include "CDBBlack.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFaxRec.h"
#include "CDBFooter.h"
#include "CDBInternalCode.h"
#include "CDBInternationalCode.h"
#include "CDBOrg.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "CMBadgeInf.h"
#include "CMBlackList.h"
#include "CMCodeInf.h"
#include "CMContactInf.h"
#include "CMCoverInf.h"
#include "CMFooterInf.h"
#include "CMOrgInf.h"
#include "CMProp.h"
#include "CMUsrInf.h"
#include "COPFaxAuditError.h"
#include "COPFaxFile.h"
#include "COPChannelCfg.h"
#include "COPDBSync.h"
#include "COutbox.h"
#include "CWaitingReplies.h"
#include "COPFaxPageCfg.h"
#include "COPFlashFile.h"
#include "COPSTime.h"
#include "HandedUploads.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "ListReply.h"
#include "NotStored.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "Linkwork.h"
#include "OpEntries.h"
#include "Packet.h"
#include "WinTimers.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <ctime>
#include <memory>

CClientSocket::CClientSocket() = default;

CClientSocket::~CClientSocket()
{
    StopAutoConnect();
}

bool CClientSocket::Create(const std::vector<std::string>& addresses)
{
    if (addresses.empty())
        return false;
    m_addresses = addresses;
    m_addressIndex = 0;
    m_attemptFailed = false;
    return CAsyncSocketEx::Create(0, SOCKTYPE_STREAM, ALL_EVENTS, m_addresses[0].c_str());
}

bool CClientSocket::Create()
{
    if (m_addresses.empty())
        return false;
    // A connect from an address that cannot reach the server fails at once (bound to 127.0.0.1,
    // a connect elsewhere is refused with EINVAL): the turn goes round the others.
    const uint32_t server = ConnectAddress();
    for (size_t step = 1; step <= m_addresses.size(); ++step) {
        const size_t next = (m_addressIndex + step) % m_addresses.size();
        if (server == 0 || CanReach(m_addresses[next], server)) {
            m_addressIndex = next;
            return CAsyncSocketEx::Create(0, SOCKTYPE_STREAM, ALL_EVENTS, m_addresses[next].c_str());
        }
    }
    return CAsyncSocketEx::Create(0, SOCKTYPE_STREAM, ALL_EVENTS, nullptr);
}

bool CClientSocket::CanReach(const std::string& local, uint32_t server)
{
    in_addr address{};
    if (local.empty() || ::inet_pton(AF_INET, local.c_str(), &address) != 1)
        return true;
    const auto isLoopback = [](uint32_t networkOrder) { return (ntohl(networkOrder) >> 24) == 127; };
    return isLoopback(address.s_addr) == isLoopback(server);
}

bool CClientSocket::Connect(const std::string& host, unsigned int port)
{
    m_host = host;
    m_port = port;
    m_connectClock.start();
    return CPacketSocket::Connect(host.c_str(), port);
}

bool CClientSocket::Connect()
{
    if (m_host.empty() || m_port == 0)
        return false;
    m_connectClock.start();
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
    if (IsDraining()) {
        // The handler has returned: the peer's last messages are read at once, then the end told.
        if (!IsReceiving())
            return;
        // The peer hung up while a handler waits for the user (a question), or a connection made
        // meanwhile ended: what it sent before is handled after that handler, and the end told
        // then, but the client does not stay offline meanwhile.
        CloseKeepingRest();
    } else if (IsConnecting()) {
        // A connect under way is left to finish: a first SYN the server dropped goes out again
        // after a second, a name service may take seconds, and an answer landing on this tick is
        // used.
        if (!ConnectBoundExpired())
            return;
        m_attemptFailed = true;
    }
    Close();
    if (Create() && !m_host.empty() && m_port != 0)
        Connect();
}

bool CClientSocket::ConnectBoundExpired() const
{
    return !m_connectClock.isValid() || m_connectClock.hasExpired(m_connectBoundMs);
}

bool CClientSocket::IsStillConnecting() const
{
    return GetState() != STATE_CONNECTED && !m_attemptFailed && IsConnecting() && !ConnectBoundExpired();
}

void CClientSocket::HandleConnected()
{
    m_attemptFailed = GetState() != STATE_CONNECTED;
    StartDBSyncRound();
    COPFaxFile::ForgetAwaitedAnswers();
}

std::unique_ptr<Packet> CClientSocket::MakeOpening()
{
    // The server drops every request of a connection read before its log-on: a user logged on
    // logs on again first, ahead of what was queued before the connection came up.
    m_reLogOnPending = false;
    if (!CServer::m_bLogin || !kReLogOn)
        return nullptr;
    const UserInfo_s user = CServer::GetUserInfo();
    std::unique_ptr<Packet> logOn = kReLogOn(user.LoginID, user.SPassWord);
    m_reLogOnPending = logOn != nullptr;
    return logOn;
}

void CClientSocket::HandleDisconnected(uint64_t connection)
{
    // Nothing asked on it is left to go out (its end dropped what it had not written): what went
    // and was not answered never will be.
    CWaitingReplies::ConnectionLost(connection);
    SendMessage(CLinkwork::MainWnd(), WM_LW_DISCONNECTED, WParam(connection), 0);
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

void CClientSocket::ForwardToMainFrame(unsigned int msg, Packet* packet, WndHandle asker)
{
    SendMessage(CLinkwork::MainWnd(), msg, reinterpret_cast<WParam>(packet), LParam(asker));
}

namespace {
// 9999-12-31 23:59:59 UTC in seconds since 1970.
constexpr uint64_t kLatestServerTime = 253402300799ULL;
} // namespace

void CClientSocket::HandleServerTime(Packet* packet)
{
    // A time cut short would be taken for 1970 and put the server's clock decades behind.
    if (!packet || packet->size < 8)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const uint64_t serverTime = body.ReadUInt64();
    // Only a time a date can be shown for is taken: the difference and the local clock plus it
    // then stay far inside the signed 64-bit range. Anything else is a broken server clock.
    if (serverTime > kLatestServerTime) {
        qWarning("The server's time %llu lies beyond the year 9999; the clock difference is kept",
                 static_cast<unsigned long long>(serverTime));
        return;
    }
    CServer::m_ServerTimeDiff = static_cast<int64_t>(serverTime) - static_cast<int64_t>(std::time(nullptr));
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

bool CClientSocket::IsReLogOnRefused(int result)
{
    // 17 and 18 ask for a newer client: the server serves this one no more.
    return ErrToLocal(result) != LOGIN_SUCCESS || result == 17 || result == 18;
}

void CClientSocket::TakeReLogOnReply(int result)
{
    CClientSocket& connection = CLinkwork::Connection();
    connection.m_reLogOnPending = false;
    // Accepted, the user is logged on again as before: what was lost with the connection before is
    // asked again, and the faxes still queued go.
    if (!IsReLogOnRefused(result)) {
        // The stored digest is the password the server holds. What was asked while the answer
        // was awaited goes now, ahead of what the loss of the last connection asks again.
        CServer::m_bPasswordInDoubt = false;
        connection.OpeningAccepted();
        CWaitingReplies::LogOnAccepted(false);
        HandedUploads::AskServer();
        COutbox::StartSending();
        return;
    }
    // The server no longer lets the user in (the password changed elsewhere or lost with a
    // restart of the server, the account disabled ...): the same log-on would be refused at every
    // connect. The user is offline until he logs on again himself; what waits to be sent stays.
    CServer::m_bLogin = false;
    CServer::SetLogMode(LOGIN_OFFLINE);
    CServer::m_bAllowAutoConnect = false;
    LOGIN_CODE code = ErrToLocal(result);
    if (code != LOGIN_SUCCESS)
        CLinkwork::NotifyMsg(LW_NOTIFY_LOGIN, &code);
    // The server answers nothing more on this connection: the requests asked on it are lost with
    // it, and are told so as it ends.
    connection.Close();
    SendMessage(CLinkwork::MainWnd(), WM_LW_LOGONREFUSED, WParam(result), 0);
}

bool CClientSocket::HandleLogin(Packet* reply)
{
    if (!reply)
        return false;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(reply->pBuffer), reply->size, 0);
    body.ReadUInt32(); // the client version the server requires: the log-on window's business
    const int result = body.ReadUInt8();
    if (CServer::m_bLogin) {
        // The answer to the log-on a connect sent by itself for the user logged on.
        TakeReLogOnReply(result);
        return false;
    }
    LOGIN_CODE code = ErrToLocal(result);
    if (code == LOGIN_SUCCESS && !CMUsrInf::HasUsrInf(body))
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
    // The server's account of the user: a row the database refuses is kept and written later.
    CKeptWrites::SaveLocalUser(user, true);
    CServer::SetUserInfo(user, true);
    // The reserve file gets its blocks while there is room, and the faxes an earlier run uploaded
    // lose their flags before the outbox can run.
    CKeptWrites::OpenReserve();
    CServer::m_enumLogMode = LOGIN_ONLINE;
    COPFaxFile::RemoveLeftPartFiles();

    std::string sync = DBSyncMarker();
    COPDBSync::SendDBSync(sync);
    CServer::m_bLogin = true;

    COPFaxPageCfg::SendFaxPageCfg(static_cast<unsigned int>(user.SUserID));
    COPFlashFile::SendFetchList();
    COPSTime::SendReqTime();
    COPChannelCfg::SendFetchChCfg();
    // What the user asked before and lost with a connection goes behind the log-on's own.
    CWaitingReplies::LogOnAccepted(true);
    // The faxes handed to the server whose word has not come are settled by its history.
    HandedUploads::AskServer();
    return true;
}

namespace {

// Warnings of a list the server could not read.
constexpr unsigned int TEXT_CONTACTS_FAILED = 2017;
constexpr unsigned int TEXT_USERS_FAILED = 2018;
constexpr unsigned int TEXT_SEALS_FAILED = 2019; // seals, templates and cover pages alike
constexpr unsigned int TEXT_ORGS_FAILED = 2020;
constexpr unsigned int TEXT_BLACKLIST_FAILED = 2021;
constexpr unsigned int TEXT_INTERNAL_FAILED = 2022;
constexpr unsigned int TEXT_INTERNATIONAL_FAILED = 2023;
constexpr unsigned int TEXT_PROPERTIES_FAILED = 2226;

using ListReply::FILES;
using ListReply::KEPT;
using ListReply::MARKED;
using ListReply::PUSHED;

} // namespace

void CClientSocket::PacketGetContacts(Packet* packet)
{
    // Only public contacts come from the server; a private contact, the user's own, is never
    // deleted here. The rows go by their local key: a private contact may share the public key
    // of the one that goes.
    static const auto table =
        ListReply::Table<ContactInfo_s>()
            .List([](std::vector<ContactInfo_s>& rows) { return CDBContact::GetContact(rows, QUERY_PUBLIC); })
            .Key(&ContactInfo_s::PublicContactID)
            .Add([](ContactInfo_s& contact) { return CDBContact::AddContact(contact) > 0; })
            .Modify(&CDBContact::ModiContact)
            .Adopt([](ContactInfo_s& contact, const ContactInfo_s& stored) { contact.ContactID = stored.ContactID; })
            .ListAll([](std::vector<ContactInfo_s>& rows) { return CDBContact::GetContact(rows, QUERY_ALL); })
            .Removable([](const ContactInfo_s& row) { return row.Private == 0; })
            .Remove([](const ContactInfo_s& row) { return CDBContact::DelContact(row.ContactID, true); });
    ContactInfo_s publicContact;
    publicContact.Private = 0;
    ListReply::Sync(packet, "public contact", TEXT_CONTACTS_FAILED, NOTSTORED_CONTACTS, KEPT | MARKED, &CMContactInf::ReadContactInf, table, {},
                    publicContact);
}

void CClientSocket::PacketGetUsers(Packet* packet)
{
    // Through the store of refused writes: a row kept of a user lands first, then the list's newer
    // one over it (refused, the newer one is kept in its place), never the kept one over the newer.
    static const auto table = ListReply::Table<UserInfo_s>()
                                  .List([](std::vector<UserInfo_s>& rows) { return CDBUser::GetLocalUsers(rows); })
                                  .Key(&UserInfo_s::SUserID)
                                  .Add([](UserInfo_s& user) { return CKeptWrites::SaveLocalUser(user, true); })
                                  .Modify([](UserInfo_s& user) { return CKeptWrites::SaveLocalUser(user, false); });
    ListReply::Sync(packet, "user", TEXT_USERS_FAILED, NOTSTORED_USERS, MARKED, &CMUsrInf::ReadUsrInf, table);
}

void CClientSocket::PacketGetBadges(Packet* packet)
{
    static const auto table = ListReply::Table<BadgeList_s>()
                                  .List(&CDBBadge::GetBadges)
                                  .Key(&BadgeList_s::BadgeID)
                                  .Add(&CDBBadge::AddBadge)
                                  .Modify(&CDBBadge::ModiBadge)
                                  .Remove([](const BadgeList_s& row) { return CDBBadge::DelBadge(row.BadgeID); });
    ListReply::Sync(packet, "seal", TEXT_SEALS_FAILED, NOTSTORED_SEALS, FILES | KEPT, &CMBadgeInf::ReadBadgeInf, table,
                    {&BadgeList_s::Path, &GetUserBadgesDir});
}

void CClientSocket::PacketGetFooters(Packet* packet)
{
    // Every row, public or private, that the server does not list goes.
    static const auto table =
        ListReply::Table<FooterListInf_s>()
            .List([](std::vector<FooterListInf_s>& rows) { return CDBFooter::GetFooters(rows, QUERY_ALL); })
            .Key(&FooterListInf_s::FooterID)
            .Add(&CDBFooter::AddFooter)
            .Modify(&CDBFooter::ModiFooter)
            .Remove([](const FooterListInf_s& row) { return CDBFooter::DelFooter(row.FooterID); });
    ListReply::Sync(packet, "template", TEXT_SEALS_FAILED, NOTSTORED_TEMPLATES, FILES | KEPT, &CMFooterInf::ReadFooterInf, table,
                    {&FooterListInf_s::FooterPath, &GetUserFootersDir});
}

void CClientSocket::PacketGetCovers(Packet* packet)
{
    static const auto table =
        ListReply::Table<CoverListInf_s>()
            .List([](std::vector<CoverListInf_s>& rows) { return CDBCover::GetCovers(rows, QUERY_ALL); })
            .Key(&CoverListInf_s::CoverID)
            .Add(&CDBCover::AddCover)
            .Modify(&CDBCover::ModiCover)
            .Remove([](const CoverListInf_s& row) { return CDBCover::DelCover(row.CoverID); });
    ListReply::Sync(packet, "cover page", TEXT_SEALS_FAILED, NOTSTORED_COVERS, FILES | KEPT, &CMCoverInf::ReadCoverInf, table,
                    {&CoverListInf_s::CoverPath, &GetUserCoversDir});
}

void CClientSocket::PacketGetOrgs(Packet* packet)
{
    static const auto table =
        ListReply::Table<OrgInf_s>().List(&CDBOrg::GetOrgs).Key(&OrgInf_s::OrgID).Add(&CDBOrg::AddOrg).Modify(&CDBOrg::ModiOrg);
    ListReply::Sync(packet, "organisation", TEXT_ORGS_FAILED, NOTSTORED_ORGS, MARKED | PUSHED, &CMOrgInf::ReadOrgInf, table);
}

void CClientSocket::PacketGetBlackLists(Packet* packet)
{
    static const auto table = ListReply::Table<BlackInf_s>()
                                  .List(&CDBBlack::GetBlackLists)
                                  .Key(&BlackInf_s::BlackID)
                                  .Add(&CDBBlack::AddBlackList)
                                  .Modify(&CDBBlack::ModiBlackList)
                                  .Remove([](const BlackInf_s& row) { return CDBBlack::DelBlackList(row.BlackID); });
    ListReply::Sync(packet, "blocked number", TEXT_BLACKLIST_FAILED, NOTSTORED_BLOCKED_NUMBERS, KEPT | MARKED | PUSHED, &CMBlackList::ReadBlackList, table);
}

void CClientSocket::PacketGetInternalCode(Packet* packet)
{
    static const auto table = ListReply::Table<InternalCode_s>()
                                  .List(&CDBInternalCode::GetInternalCodes)
                                  .Key(&InternalCode_s::RecID)
                                  .Add(&CDBInternalCode::AddInternalCode)
                                  .Modify(&CDBInternalCode::ModiInternalCode);
    ListReply::Sync(packet, "domestic code", TEXT_INTERNAL_FAILED, NOTSTORED_DOMESTIC_CODES, MARKED | PUSHED, &CMCodeInf::ReadInternalInf, table);
}

void CClientSocket::PacketGetInternationalCode(Packet* packet)
{
    static const auto table = ListReply::Table<InternationalCode_s>()
                                  .List(&CDBInternationalCode::GetInternationalCodes)
                                  .Key(&InternationalCode_s::RecID)
                                  .Add(&CDBInternationalCode::AddInternationalCode)
                                  .Modify(&CDBInternationalCode::ModiInternationalCode);
    ListReply::Sync(packet, "international code", TEXT_INTERNATIONAL_FAILED, NOTSTORED_INTERNATIONAL_CODES,
                    MARKED | PUSHED, &CMCodeInf::ReadInternationalInf,
                    table);
}

void CClientSocket::PacketGetProp(Packet* packet)
{
    static const auto table =
        ListReply::Table<Property_s>().List(&CDBProp::GetPropAll).Key(&Property_s::IncID).Add(&CDBProp::AddProp).Modify(&CDBProp::ModiProp);
    ListReply::Sync(packet, "property", TEXT_PROPERTIES_FAILED, NOTSTORED_PROPERTIES, MARKED, &CMProp::ReadProp, table);
}

namespace {

// The one string of a marker push; false for a body cut short, whose half a marker must not be
// kept (the server would be asked for the wrong changes).
bool ReadMarker(Packet* packet, QString& marker)
{
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    if (!ListReply::HasString(body))
        return false;
    QString text;
    (void)body.ReadString(text);
    marker = text;
    return true;
}

} // namespace

void CClientSocket::PacketDBSync(Packet* packet)
{
    if (!packet)
        return;
    if (TakesDBSyncMarker())
        ReadMarker(packet, CServer::m_UsrPref.strDBSyncData);
}

void CClientSocket::PacketHallUpdateSync(Packet* packet)
{
    if (packet)
        ReadMarker(packet, CServer::m_UsrPref.strFaxHallUpdate);
}

void CClientSocket::PacketFaxPicUpdate(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const auto faxId = static_cast<int>(body.ReadUInt32());
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecByFaxID(records, faxId);
    CPartFile* file = COPFaxFile::FindPartFile(hash);
    if (!file)
        return;
    const QString sourcePath = PartFilePath(*file);
    // Each stored copy is replaced whole or not at all; the received file stays where it is.
    for (const Record_s& record : records)
        if (!record.StorePath.isEmpty())
            ReplaceFileData(record.StorePath, sourcePath);
    COPFaxFile::FreeOneFaxFile(file);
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
    // The request it answers no longer waits; an answer that goes on to a window goes to the one
    // that asked. (The answer to the log-on a connect sent again is the connection's own.)
    const WndHandle asker = packet->opcode == 130 && m_reLogOnPending ? 0 : CWaitingReplies::TakeAnswered(packet->opcode);
    switch (packet->opcode) {
    case 130:
        OnLoginReply(packet);
        break;
    case 133:
        ForwardToMainFrame(WM_LW_USERINFOREPLY, packet, asker);
        break;
    case 134:
        ForwardToMainFrame(WM_LW_PASSWORDREPLY, packet, asker);
        break;
    case 162:
        ForwardToMainFrame(WM_LW_REGISTERREPLY, packet, asker);
        break;
    case 165:
        HandleServerTime(packet);
        HandedUploads::ServerTimeCame();
        // The answers of requests sent before it on this connection have all come.
        SendMessage(CLinkwork::MainWnd(), WM_LW_SERVERTIME, 0, 0);
        break;
    case COPFaxAuditError::OP_AUDITCHECK:
        ForwardToMainFrame(WM_LW_AUDITERROR, packet, asker);
        break;
    default:
        if (PacketHandler handler = FindPacketHandler(packet->opcode))
            handler(packet);
        COPFaxFile::AnswerCame(packet->opcode);
        break;
    }
    return true;
}
