/*
 * Routes a received packet to the operation that handles it, using a constant table that pairs an
 * opcode with a plain function. FindPacketHandler searches that table and returns the function
 * without calling it, so running it is left to the caller. Some entries wrap their handler in a
 * lambda that runs CClientSocket::UpdateLocal after the packet has been taken in, and the order of
 * those two calls matters. The log-on reply handler and the builder of a repeated log-on stand
 * apart from the table as constants of their own.
 */
#include "OpEntries.h"

#include "CClientSocket.h"
#include "COPAudit.h"
#include "COPChStatus.h"
#include "COPChannelCfg.h"
#include "COPEndSend.h"
#include "COPFaxCancel.h"
#include "COPFaxEndAudit.h"
#include "COPFaxFile.h"
#include "COPFaxID.h"
#include "COPFaxOrder.h"
#include "COPFaxPageCfg.h"
#include "COPFaxPassAudit.h"
#include "COPFaxSend.h"
#include "COPFaxStatus.h"
#include "COPFaxUntreadedAudit.h"
#include "COPFlashFile.h"
#include "COPGlobalCfg.h"
#include "COPHallCopy.h"
#include "COPHallCut.h"
#include "COPHallUpdate.h"
#include "COPLoadOldFax.h"
#include "COPLogIn.h"
#include "COPReceiveFax.h"
#include "Packet.h"

namespace {

// Stays a literal type so that the table can be constexpr. Static member functions and lambdas
// without captures fit the handler field; a lambda that captures would not convert.
struct Entry {
    uint8_t opcode;
    PacketHandler handler;
};

// Every opcode the server sends that an operation handles. The connection itself answers 130
// (log-on reply, see kLoginReplyHandler), 133, 134 and 175 (to the main frame) and 165 (server
// time). Opcodes not listed here, and every one below 130 or above 192, are ignored.
constexpr Entry kEntries[] = {
    {132, &COPFaxFile::ReceiveFile},
    {135, [](Packet* p) { CClientSocket::PacketGetContacts(p); CClientSocket::UpdateLocal(); }},
    {136, [](Packet* p) { CClientSocket::PacketGetUsers(p); CClientSocket::UpdateLocal(); }},
    {137, [](Packet* p) { CClientSocket::PacketGetBadges(p); CClientSocket::UpdateLocal(); }},
    {138, &CClientSocket::PacketGetOrgs},
    {139, &CClientSocket::PacketDBSync},
    {142, &COPReceiveFax::ReceiveFax},
    {143, &COPFaxSend::ReceiveFaxRec},
    {144, &COPFaxID::PacketFaxID},
    {145, &COPFaxStatus::PacketFaxStatus},
    {148, &COPEndSend::PacketSendEnd},
    {149, &COPFlashFile::ReceiveFile},
    {151, &CClientSocket::PacketGetBlackLists},
    {152, &CClientSocket::PacketGetInternalCode},
    {153, &CClientSocket::PacketGetInternationalCode},
    {154, &COPFaxPassAudit::HandleAuditPass},
    {155, &COPFaxUntreadedAudit::HandleAuditUntreaded},
    {156, &COPFaxCancel::HandleUserCancel},
    {158, &COPLoadOldFax::ReceiveRecFax},
    {159, &COPLoadOldFax::ReceiveSendFax},
    {160, &COPFlashFile::ReceiveFlashList},
    {164, &COPLoadOldFax::ReceiveSendUnFax},
    {167, &COPHallCut::ReceiveFax},
    {168, &COPHallCopy::ReceiveFax},
    {169, &COPHallUpdate::ReceiveFax},
    {170, &COPHallUpdate::DeleteHallFax},
    {172, &COPAudit::HandleAudit},
    {173, &CClientSocket::PacketFaxPicUpdate},
    {174, &COPFaxEndAudit::HandleAuditEnd},
    {176, &COPLoadOldFax::ReceiveAuditReq},
    {177, &COPLoadOldFax::ReceiveAuditAgree},
    {178, &COPLoadOldFax::ReceiveAuditDegree},
    {179, &COPLoadOldFax::ReceiveAuditFinished},
    {180, &COPLoadOldFax::ReceiveAuditWait},
    {181, &COPLoadOldFax::ReceiveAuditPass},
    {182, [](Packet* p) { CClientSocket::PacketGetFooters(p); CClientSocket::UpdateLocal(); }},
    {183, [](Packet* p) { CClientSocket::PacketGetCovers(p); CClientSocket::UpdateLocal(); }},
    {184, [](Packet*) { COPHallUpdate::SendUpdateReq(); }},
    {185, &COPFaxPageCfg::HandleFaxPageCfg},
    {186, &COPChannelCfg::HandleChCfg},
    {187, &COPFaxOrder::ReceiveFax},
    {188, &COPGlobalCfg::ReceiveGlobalCfg},
    {189, &COPChStatus::HandleChStatus},
    {190, &CClientSocket::PacketGetProp},
    {192, &CClientSocket::PacketHallUpdateSync},
};

} // namespace

// Gives the handler listed for the opcode: 149 yields COPFlashFile::ReceiveFile, while 150 matches
// no row and yields null.
PacketHandler FindPacketHandler(uint8_t opcode)
{
    // No opcode occurs twice, so the order of the rows does not matter; with a duplicate, the
    // first row would win and the later one would never run.
    for (const Entry& entry : kEntries) {
        if (entry.opcode == opcode)
            return entry.handler;
    }
    // Null does not prove an opcode unknown: 130 ends here too, although kLoginReplyHandler exists
    // for it. Test the result before calling it.
    return nullptr;
}

const PacketHandler kLoginReplyHandler = [](Packet* reply) { CClientSocket::HandleLogin(reply); };

// No domain log-on, and a blank for each further text.
const ReLogOn kReLogOn = [](const QString& loginId, const QString& passwordDigest) {
    // The digest goes in as it is, not hashed again. The last three arguments match those LogIn
    // passes to SendLogIn, so change both places together.
    return COPLogIn::LogInPacket(loginId, passwordDigest, false, QStringLiteral(" "), QStringLiteral(" "));
};
