/*
 * Sets the client's current user, then opens the database named by his log-on id; the destructor
 * disconnects only if that opening succeeded.
 */
#include "BenchLogOn.h"

#include "CClientDBManager.h"
#include "CServer.h"

namespace {
UserInfo_s NamedBench()
{
    UserInfo_s user;
    user.LoginID = QStringLiteral("bench");
    return user;
}
} // namespace

BenchLogOn::BenchLogOn() : BenchLogOn(NamedBench()) {}

BenchLogOn::BenchLogOn(const UserInfo_s& user)
{
    CServer::SetUserInfo(user, false);
    m_bConnected = CClientDBManager::ConnectDB(user.LoginID);
}

BenchLogOn::~BenchLogOn()
{
    if (m_bConnected)
        CClientDBManager::Disconnect();
}
