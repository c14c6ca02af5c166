#include "FuzzUser.h"

#include "CClientDBManager.h"
#include "CServer.h"

#include <cstdlib>
#include <mutex>

void LogOnFuzzUser()
{
    if (!CClientDBManager::ConnectDB(QStringLiteral("fuzz")))
        std::abort();
    {
        // Each input is a transaction; flushing each to the disk would be most of the time.
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        CClientDBManager::Execute("PRAGMA synchronous = OFF;");
    }
    UserInfo_s user;
    user.SUserID = 1;
    user.LoginID = QStringLiteral("fuzz");
    CServer::SetUserInfo(user, true);
}
