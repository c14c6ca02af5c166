/*
 * Builds the log-on body in memory and queues it as one packet. LogInPacket writes the fields in a
 * fixed order: version, user and digest, the two ports, then the domain tags; a text that must go
 * exactly and cannot ends it without a packet. SendLogIn turns that into false before anything is
 * queued.
 */
#include "COPLogIn.h"

#include "CLinkwork.h"
#include "CPacketSocket.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "CTag.h"
#include "CWaitingReplies.h"
#include "CWcsMbsConvert.h"
#include "Linkwork.h"
#include "Packet.h"

namespace {

constexpr unsigned char TAG_VERSION = 1;
constexpr unsigned char TAG_DOMAIN_MODE = 251;
constexpr unsigned char TAG_DOMAIN = 252;
constexpr unsigned char TAG_PLAIN_PASSWORD = 253;

// exact: the text may not travel with a character replaced.
bool WriteTextTag(CSafeMemFile& body, unsigned char id, const QString& text, bool exact)
{
    const CWcsMbsConvert convert(text);
    if (exact && !convert.IsConverted())
        return false;
    CTag(id, convert.GetMBuf()).WriteTagToFile(&body);
    return true;
}

} // namespace

std::unique_ptr<Packet> COPLogIn::LogInPacket(const QString& user, const QString& digest, bool domainMode,
                                              const QString& plainPassword, const QString& domain)
{
    CSafeMemFile body(512);
    CTag(TAG_VERSION, uint64_t{CLIENT_VERSION}, false).WriteTagToFile(&body);
    body.WriteUInt16(1);
    // Both are written whatever the result; a replaced character only drops the body.
    if (!body.WriteString(user) || !body.WriteString(digest))
        return nullptr;
    body.WriteUInt16(static_cast<unsigned short>(CServer::m_nTCPPort));
    body.WriteUInt16(static_cast<unsigned short>(CServer::m_nUDPPort));
    // Equals the number of tags written after it (251, 252, 253): adding or dropping one changes
    // this number too.
    body.WriteUInt16(3);
    CTag(TAG_DOMAIN_MODE, uint64_t{domainMode ? 1u : 0u}, false).WriteTagToFile(&body);
    // The domain may go with replaced characters, the password may not. Both tags are written
    // without a domain log-on as well, with whatever text the caller gave.
    if (!WriteTextTag(body, TAG_DOMAIN, domain, false) || !WriteTextTag(body, TAG_PLAIN_PASSWORD, plainPassword, true))
        return nullptr;
    return std::make_unique<Packet>(&body, CPacketSocket::PROTOCOL, OP_LOGIN);
}

bool COPLogIn::SendLogIn(const QString& user, const QString& digest, bool domainMode,
                         const QString& plainPassword, const QString& domain)
{
    const std::unique_ptr<Packet> packet = LogInPacket(user, digest, domainMode, plainPassword, domain);
    if (!packet)
        return false;
    // Should the connection end before the answer, the log-on window hears it.
    CWaitingReplies::Ask(packet.get(), CLinkwork::LoginWnd(), WM_LW_REQUESTLOST);
    return true;
}
