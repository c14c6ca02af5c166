#pragma once
// The user of the printing tests: logged on as "printer-user" (the id stored faxes are enciphered
// with), allowed to keep faxes, printing received faxes directly on "Front Desk".
#include "CServer.h"

inline void LogOnPrintingUser()
{
    UserInfo_s user;
    user.LoginID = QStringLiteral("printer-user");
    CServer::SetUserInfo(user, false);
    CServer::Permission.ParsePerm(QStringLiteral("1|11"));
    CServer::m_UsrPref = UsrCfg_s();
    CServer::m_UsrPref.bPrintDir = 1;
    CServer::m_UsrPref.strPrinter = QStringLiteral("Front Desk");
}
