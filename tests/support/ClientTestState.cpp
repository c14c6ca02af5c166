// What the client keeps for the whole process, put back as a fresh start has it after every test
// of a client test program: the settings object (written into the test's own folder and
// dropped), the user's database, the logged-on user and the log-on state, and the folder of the
// users' data.
#include "TestState.h"

#include "CClientDBManager.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CommonPaths.h"

namespace {

void ResetClientState()
{
    DeletePreferences();
    CClientDBManager::Disconnect();
    CServer::m_bLogin = false;
    CServer::SetUserInfo(UserInfo_s(), false);
    CServer::m_enumLogMode = LOGIN_OFFLINE;
    CServer::m_bAllowAutoConnect = true;
    CServer::m_UsrPref = UsrCfg_s();
    CServer::m_nServerVer = 0;
    CServer::m_ServerTimeDiff = 0;
    SetUsersDataFolder(QString());
}

const bool g_registered = (AddTestStateReset(ResetClientState), true);

} // namespace
