#include "CKeptStore.h"

#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"

#include <QDebug>

#include <algorithm>

namespace {

struct KeptUser {
    UserInfo_s user;
    bool add = false;
};

std::map<int, CKeptStore::Change> g_changes;
// New records, in the order the server's answers made them.
std::vector<Record_s> g_waiting;
std::map<int, KeptUser> g_users;
// New records stored since the follower last took them.
std::vector<Record_s> g_landed;
// The database file all of it belongs to; empty while the store holds nothing.
QString g_database;
void (*g_follower)() = nullptr;

bool Holds()
{
    return !g_changes.empty() || !g_waiting.empty() || !g_users.empty();
}

void Changed()
{
    if (g_follower)
        g_follower();
}

// What is held belongs to the open database: one of another opened meanwhile drops all of it at
// once; with none open it waits.
void Current()
{
    if (!Holds() || g_database == CClientDBManager::m_strDBPath || !CClientDBManager::m_DB.IsOpen())
        return;
    qWarning("%zu kept fax record changes, %zu new records and %zu user rows dropped: another database is open",
             g_changes.size(), g_waiting.size(), g_users.size());
    CKeptStore::Forget();
    Changed();
}

// Something comes into a store that may be empty: it belongs to the open database.
void Begin()
{
    Current();
    if (!Holds())
        g_database = CClientDBManager::m_strDBPath;
}

// Something left the store: once it holds nothing it belongs to no database.
void Settle()
{
    if (!Holds())
        g_database.clear();
}

} // namespace

const std::map<int, CKeptStore::Change>& CKeptStore::Changes()
{
    Current();
    return g_changes;
}

void CKeptStore::Keep(int recId, const Change& kept)
{
    Begin();
    g_changes[recId] = kept;
    Changed();
}

void CKeptStore::End(int recId)
{
    if (g_changes.erase(recId) == 0)
        return;
    Settle();
    Changed();
}

void CKeptStore::AddWaiting(const Record_s& record)
{
    Begin();
    g_waiting.push_back(record);
    Changed();
}

const std::vector<Record_s>& CKeptStore::Waiting()
{
    Current();
    return g_waiting;
}

bool CKeptStore::LandFirst(int recId)
{
    Current();
    const auto last = std::find_if(g_waiting.rbegin(), g_waiting.rend(),
                                   [recId](const Record_s& record) { return record.RecID == recId; });
    if (last == g_waiting.rend())
        return true;
    if (g_database != CClientDBManager::m_strDBPath)
        return false;   // none is open: it waits for its own
    bool stored = true;
    bool landed = false;
    for (size_t count = size_t(g_waiting.rend() - last); count > 0; --count) {
        Record_s record = g_waiting.front();
        if (CDBFaxRec::AddFaxRec(record) <= 0) {
            stored = false;
            break;
        }
        g_waiting.erase(g_waiting.begin());
        g_landed.push_back(record);
        landed = true;
    }
    if (landed) {
        Settle();
        Changed();
    }
    return stored;
}

std::vector<Record_s> CKeptStore::TakeLanded()
{
    std::vector<Record_s> landed;
    landed.swap(g_landed);
    return landed;
}

bool CKeptStore::WriteUser(const UserInfo_s& user, bool add)
{
    UserInfo_s row = user;
    UserInfo_s stored;
    if (CDBUser::GetLocalUser(row.SUserID, stored))
        return CDBUser::ModiLocalUser(row);
    return !add || CDBUser::AddLocalUser(row);
}

void CKeptStore::KeepUser(const UserInfo_s& user, bool add)
{
    Begin();
    g_users[user.SUserID] = KeptUser{user, add};
    Changed();
}

std::size_t CKeptStore::UserRows()
{
    Current();
    return g_users.size();
}

bool CKeptStore::Land()
{
    if (IsEmpty())
        return true;
    if (g_database != CClientDBManager::m_strDBPath)
        return false;   // none is open: it waits for its own
    while (!g_users.empty()) {
        const auto first = g_users.begin();
        if (!WriteUser(first->second.user, first->second.add))
            return false;
        g_users.erase(first);
        Settle();
        Changed();
    }
    // New records first: the change that depends on one (the end of its fax) came after it.
    if (!g_waiting.empty() && !LandFirst(g_waiting.back().RecID))
        return false;
    std::vector<int> ids;
    for (const auto& entry : g_changes)
        ids.push_back(entry.first);
    for (const int recId : ids)
        if (CDBFaxRec::WriteKept(recId) == CDBFaxRec::CHANGE_KEPT)
            return false;
    return true;
}

bool CKeptStore::IsEmpty()
{
    Current();
    return g_changes.empty() && g_waiting.empty() && g_users.empty();
}

void CKeptStore::Forget()
{
    g_changes.clear();
    g_waiting.clear();
    g_users.clear();
    g_landed.clear();
    g_database.clear();
}

void CKeptStore::SetFollower(void (*changed)())
{
    g_follower = changed;
}
