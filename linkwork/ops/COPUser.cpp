/*
 * The number of local users decides whether the synchronisation text is queued as given or
 * emptied.
 */
#include "COPUser.h"

#include "CDBUser.h"
#include "OpQueue.h"

#include <vector>

void COPUser::SendGetUsr(std::string& sync)
{
    std::vector<UserInfo_s> users;
    CDBUser::GetLocalUsers(users);
    if (users.size() < 2)
        sync.clear();
    QueueText(136, sync);
}
