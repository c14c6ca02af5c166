#include "COPDBSync.h"

#include "CClientSocket.h"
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
#include "CLinkwork.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "NotStored.h"
#include "OpQueue.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t OP_DBSYNC = 139;
constexpr uint8_t OP_CHSTATUS = 189;
constexpr uint8_t OP_PROP = 190;

// A list of the synchronisation under way was not stored: its closing marker would skip it.
bool g_markerRefused = false;

// The connections of the synchronisations waiting for their closing answer, oldest first.
std::deque<unsigned long long> g_syncsWaiting;
// A synchronisation was lost with its connection, or asked with none up.
bool g_syncLost = false;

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

void DBSyncAnswered()
{
    if (!g_syncsWaiting.empty())
        g_syncsWaiting.pop_front();
}

void DBSyncConnectionEnded(unsigned long long connection)
{
    // Connections are numbered in the order they were made; a synchronisation asked on a later
    // one (the end may be told while a newer one is up) waits on.
    const auto lost = std::remove_if(g_syncsWaiting.begin(), g_syncsWaiting.end(),
                                     [connection](unsigned long long asked) { return asked <= connection; });
    if (lost != g_syncsWaiting.end())
        g_syncLost = true;
    g_syncsWaiting.erase(lost, g_syncsWaiting.end());
}

bool IsDBSyncLost()
{
    return g_syncLost;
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
    // A refusal of an earlier synchronisation has emptied the marker this one carries.
    StartDBSyncRound();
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
    // The lists asked now take the place of any lost before.
    const unsigned long long connection = CLinkwork::Connection().ConnectionUp();
    g_syncLost = connection == 0;
    if (connection != 0)
        g_syncsWaiting.push_back(connection);

    // States the database keeps may be of lines the answer no longer names: the channel window
    // would show them as the lines' own.
    if (!CDBChStatus::DelAllChStatus())
        TellNotStored(NOTSTORED_CHANNEL_STATES, NOTSTORED_ASKED);
    QueueRequest(OP_CHSTATUS);
}
