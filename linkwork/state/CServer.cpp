/*
 * Holds one log-on's state per process in static members, starting as an offline session with
 * nobody logged on. SetUserInfo stores the user and derives the permission set from that record,
 * so the two change together.
 */
#include "CServer.h"

UserInfo_s CServer::m_UsrInf;
UsrCfg_s CServer::m_UsrPref;
bool CServer::m_bLogin = false;
std::atomic<bool> CServer::m_bAllowAutoConnect{true};
LOGIN_TYPE CServer::m_enumLogMode = LOGIN_OFFLINE;
unsigned int CServer::m_nServerVer = 0;
unsigned int CServer::m_nTCPPort = 0;
unsigned int CServer::m_nUDPPort = 0;
int64_t CServer::m_ServerTimeDiff = 0;
CPermission CServer::Permission;
bool CServer::m_bPasswordInDoubt = false;

void CServer::SetUserInfo(const UserInfo_s& info, bool /*bUnused*/)
{
    m_UsrInf = info;
    // ParsePerm clears the set first, so nothing granted to the previous user survives.
    Permission.ParsePerm(m_UsrInf.Permission);
}

UserInfo_s CServer::GetUserInfo()
{
    return m_UsrInf;
}

void CServer::SetLogMode(LOGIN_TYPE mode)
{
    m_enumLogMode = mode;
}

LOGIN_TYPE CServer::GetLogMode()
{
    return m_enumLogMode;
}

bool CServer::IsOffline()
{
    return m_enumLogMode == LOGIN_OFFLINE;
}

QString CServer::GetServerMsg()
{
    return QString();
}
