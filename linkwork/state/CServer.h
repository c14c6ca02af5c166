#pragma once

#include "CPermission.h"
#include "Records.h"

#include <QString>

#include <atomic>
#include <cstdint>

// Log mode of the current session.
enum LOGIN_TYPE
{
    LOGIN_ONLINE = 0,
    LOGIN_OFFLINE = 1,
};

// The state of the current log-on, shared by the library and the client program. Everything is
// touched on the user-interface thread, except m_bAllowAutoConnect, which the auto-connect
// thread polls.
class CServer
{
public:
    static void SetUserInfo(const UserInfo_s& info, bool bUnused);
    static UserInfo_s GetUserInfo();
    static void SetLogMode(LOGIN_TYPE mode);
    static LOGIN_TYPE GetLogMode();
    static bool IsOffline();
    static QString GetServerMsg();

    static UsrCfg_s m_UsrPref;
    static bool m_bLogin;
    static std::atomic<bool> m_bAllowAutoConnect;
    static LOGIN_TYPE m_enumLogMode;
    static unsigned int m_nServerVer;
    static unsigned int m_nTCPPort;
    static unsigned int m_nUDPPort;
    static int64_t m_ServerTimeDiff;
    static CPermission Permission;
    // A password change left and its answer was lost with the connection: the server may hold the
    // new password. Any log-on the server accepts (the user's own, or one a connect sent again with
    // the stored digest) tells which holds, and so does an answered change.
    static bool m_bPasswordInDoubt;

private:
    static UserInfo_s m_UsrInf;
};
