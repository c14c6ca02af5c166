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
#include "CWaitingReplies.h"
#include "CWcsMbsConvert.h"
#include "NotStored.h"
#include "OpQueue.h"

#include <utility>
#include <vector>

namespace {

constexpr uint8_t OP_DBSYNC = 139;
constexpr uint8_t OP_CHSTATUS = 189;
constexpr uint8_t OP_PROP = 190;

// A list of the synchronisation under way was not stored: its closing marker would skip it.
bool g_markerRefused = false;

// A local list the user may no longer see, deleted; one the database keeps is told (the next
// log-on deletes it again).
void DeleteLocal(bool deleted, unsigned int nameId)
{
    if (!deleted)
        TellNotStored(nameId, NOTSTORED_DELETION);
}

} // namespace

void ForgetDBSyncMarker()
{
    CServer::m_UsrPref.strDBSyncData.clear();
    g_markerRefused = true;
}

bool TakesDBSyncMarker()
{
    return !std::exchange(g_markerRefused, false);
}

void StartDBSyncRound()
{
    g_markerRefused = false;
}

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
    // A refusal of an earlier synchronisation has emptied the marker this one carries. Its
    // requests wait for their answers in the one list, which asks the whole again, once, after the
    // next accepted log-on should any of them be lost; this one takes the place of any lost before.
    StartDBSyncRound();
    CWaitingReplies::SyncAsked();
    const CPermission& permission = CServer::Permission;
    if (permission.EnablePublicContact())
        COPContact::SendContactInf(sync);
    else
        DeleteLocal(CDBContact::DelAllPubContact(), NOTSTORED_CONTACTS);
    if (permission.EnableInnerUsers())
        COPUser::SendGetUsr(sync);
    else
        DeleteLocal(CDBUser::DelAllUser(CServer::GetUserInfo().SUserID), NOTSTORED_USERS);
    if (permission.EnablePublicFooters())
        COPFooter::SendFooter();
    else
        DeleteLocal(CDBFooter::DelAllPubFooter(), NOTSTORED_TEMPLATES);
    if (permission.EnablePublicCovers())
        COPCover::SendCover();
    else
        DeleteLocal(CDBCover::DelAllPubCover(), NOTSTORED_COVERS);
    SendGetProp(sync);
    COPGlobalCfg::SendGlobalCfg();
    COPBadge::SendBadge();

    QueueText(OP_DBSYNC, sync);

    // States the database keeps may be of lines the answer no longer names: the channel window
    // would show them as the lines' own.
    if (!CDBChStatus::DelAllChStatus())
        TellNotStored(NOTSTORED_CHANNEL_STATES, NOTSTORED_ASKED);
    QueueRequest(OP_CHSTATUS);
}
