#include "COPDBSync.h"

#include "CDBChStatus.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFooter.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "COPBadge.h"
#include "COPContact.h"
#include "COPCover.h"
#include "COPFooter.h"
#include "COPGlobalCfg.h"
#include "COPUser.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "OpQueue.h"

#include <vector>

namespace {

constexpr uint8_t OP_DBSYNC = 139;
constexpr uint8_t OP_CHSTATUS = 189;
constexpr uint8_t OP_PROP = 190;

} // namespace

std::string DBSyncMarker()
{
    const CWcsMbsConvert marker(CServer::m_UsrPref.strDBSyncData);
    return marker.IsConverted() && marker.GetMBuf() ? marker.GetMBuf() : "";
}

void SendGetProp(std::string& sync)
{
    std::vector<Property_s> categories;
    CDBProp::GetPropSyllabi(categories);
    if (categories.size() < 2)
        sync.clear();
    QueueText(OP_PROP, sync);
}

void COPDBSync::SendDBSync(std::string& sync)
{
    const CPermission& permission = CServer::Permission;
    if (permission.EnablePublicContact())
        COPContact::SendContactInf(sync);
    else
        CDBContact::DelAllPubContact();
    if (permission.EnableInnerUsers())
        COPUser::SendGetUsr(sync);
    else
        CDBUser::DelAllUser(CServer::GetUserInfo().SUserID);
    if (permission.EnablePublicFooters())
        COPFooter::SendFooter();
    else
        CDBFooter::DelAllPubFooter();
    if (permission.EnablePublicCovers())
        COPCover::SendCover();
    else
        CDBCover::DelAllPubCover();
    SendGetProp(sync);
    COPGlobalCfg::SendGlobalCfg();
    COPBadge::SendBadge();

    QueueText(OP_DBSYNC, sync);

    CDBChStatus::DelAllChStatus();
    QueueRequest(OP_CHSTATUS);
}
