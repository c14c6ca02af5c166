#include "OpEntries.h"

#include "CClientSocket.h"
#include "COPChStatus.h"
#include "COPChannelCfg.h"
#include "COPEndSend.h"
#include "COPFaxCancel.h"
#include "COPFaxFile.h"
#include "COPFaxOrder.h"
#include "COPFaxID.h"
#include "COPFaxSend.h"
#include "COPFaxStatus.h"
#include "COPFaxPageCfg.h"
#include "COPFlashFile.h"
#include "COPGlobalCfg.h"
#include "COPLogIn.h"
#include "COPReceiveFax.h"

namespace {

struct Entry {
    uint8_t opcode;
    PacketHandler handler;
};

// Every opcode the server sends that an operation handles. The connection itself answers 130
// (log-on reply, see kLoginReplyHandler), 133, 134 and 175 (to the main frame) and 165 (server
// time). Opcodes not listed here, and every one below 130 or above 192, are ignored.
// An empty handler stands for an operation that is not built yet; the comment names it.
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
    {154, nullptr},   // COPFaxPassAudit::HandleAuditPass
    {155, nullptr},   // COPFaxUntreadedAudit::HandleAuditUntreaded
    {156, &COPFaxCancel::HandleUserCancel},
    {158, nullptr},   // COPLoadOldFax::ReceiveRecFax
    {159, nullptr},   // COPLoadOldFax::ReceiveSendFax
    {160, &COPFlashFile::ReceiveFlashList},
    {164, nullptr},   // COPLoadOldFax::ReceiveSendUnFax
    {167, nullptr},   // COPHallCut::ReceiveFax (the operation of COPHallCopy::ReceiveFax)
    {168, nullptr},   // COPHallCopy::ReceiveFax
    {169, nullptr},   // COPHallUpdate::ReceiveFax
    {170, nullptr},   // COPHallUpdate::DeleteHallFax
    {172, nullptr},   // COPAudit::HandleAudit
    {173, &CClientSocket::PacketFaxPicUpdate},
    {174, nullptr},   // COPFaxEndAudit::HandleAuditEnd
    {176, nullptr},   // COPLoadOldFax::ReceiveAuditReq
    {177, nullptr},   // COPLoadOldFax::ReceiveAuditAgree
    {178, nullptr},   // COPLoadOldFax::ReceiveAuditDegree
    {179, nullptr},   // COPLoadOldFax::ReceiveAuditFinished
    {180, nullptr},   // COPLoadOldFax::ReceiveAuditWait
    {181, nullptr},   // COPLoadOldFax::ReceiveAuditPass
    {182, [](Packet* p) { CClientSocket::PacketGetFooters(p); CClientSocket::UpdateLocal(); }},
    {183, [](Packet* p) { CClientSocket::PacketGetCovers(p); CClientSocket::UpdateLocal(); }},
    {184, nullptr},   // COPHallUpdate::SendUpdateReq (sends 169)
    {185, &COPFaxPageCfg::HandleFaxPageCfg},
    {186, &COPChannelCfg::HandleChCfg},
    {187, &COPFaxOrder::ReceiveFax},
    {188, &COPGlobalCfg::ReceiveGlobalCfg},
    {189, &COPChStatus::HandleChStatus},
    {190, &CClientSocket::PacketGetProp},
    {192, &CClientSocket::PacketHallUpdateSync},
};

} // namespace

PacketHandler FindPacketHandler(uint8_t opcode)
{
    for (const Entry& entry : kEntries) {
        if (entry.opcode == opcode)
            return entry.handler;
    }
    return nullptr;
}

const PacketHandler kLoginReplyHandler = [](Packet* reply) { CClientSocket::HandleLogin(reply); };

// No domain log-on, and a blank for each further text.
const ReLogOnSender kReLogOnSender = [](const QString& loginId, const QString& passwordDigest) {
    COPLogIn::SendLogIn(loginId, passwordDigest, false, QStringLiteral(" "), QStringLiteral(" "));
};
