#include "CKeptWrites.h"

#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CLinkwork.h"
#include "Linkwork.h"
#include "WinTimers.h"

#include <map>

namespace {

// A fax record's last state, or its deletion.
struct KeptFax {
    bool deleted = false;
    Record_s record;
};

struct KeptUser {
    UserInfo_s user;
    bool add = false;
};

std::map<int, KeptFax> g_faxes;
std::map<int, KeptUser> g_users;
// The database file the kept writes are meant for.
QString g_database;
unsigned int g_timer = 0;
bool g_told = false;

void Forget()
{
    g_faxes.clear();
    g_users.clear();
    g_database.clear();
    g_told = false;
    if (g_timer)
        KillTimer(g_timer);
    g_timer = 0;
}

// Whether the kept writes still have their database: another user's opened meanwhile drops them,
// none open keeps them waiting.
bool SameDatabase()
{
    if (g_database == CClientDBManager::m_strDBPath)
        return true;
    if (CClientDBManager::m_DB.IsOpen()) {
        qWarning("%zu kept database writes dropped: another database is open",
                 g_faxes.size() + g_users.size());
        Forget();
    }
    return false;
}

bool WriteUser(const KeptUser& kept)
{
    UserInfo_s row = kept.user;
    UserInfo_s stored;
    if (CDBUser::GetLocalUser(row.SUserID, stored))
        return CDBUser::ModiLocalUser(row);
    return !kept.add || CDBUser::AddLocalUser(row);
}

// The stored row of a kept fax record is replaced (or deleted); the list and the folder counts
// then follow what is stored. False while the database refuses.
bool WriteFax(int recId, const KeptFax& kept)
{
    Record_s stored;
    if (!CDBFaxRec::GetFaxRecByRecID(stored, recId))
        return true;   // gone meanwhile: nothing left to change
    if (kept.deleted) {
        if (!CDBFaxRec::DelFaxRec(recId))
            return false;
        CLinkwork::ListRemoveRec(stored);
        CLinkwork::UpdateTreeNum(stored.FolderID);
        return true;
    }
    Record_s row = kept.record;
    if (!CDBFaxRec::ModiFaxRec(row))
        return false;
    CLinkwork::ListRemoveRec(stored);
    CLinkwork::UpdateTreeNum(stored.FolderID);
    CLinkwork::UpdateTreeNum(row.FolderID);
    CLinkwork::InsertRec(row);
    return true;
}

// A write was refused: it waits for the next try, and the user hears of it once.
void Refused()
{
    if (g_database.isEmpty())
        g_database = CClientDBManager::m_strDBPath;
    if (!g_timer)
        g_timer = SetTimer(CKeptWrites::RETRY_MS, [](unsigned int) { CKeptWrites::Flush(); });
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (g_told || !IsWindow(mainWnd))
        return;
    g_told = true;
    SendMessage(mainWnd, WM_LW_CHANGESKEPT);
}

} // namespace

bool CKeptWrites::SaveFaxRec(const Record_s& record)
{
    // What is kept goes first: the new state was read through it.
    Record_s row = record;
    if (Flush() && CDBFaxRec::ModiFaxRec(row))
        return true;
    g_faxes[record.RecID] = KeptFax{false, record};
    Refused();
    return false;
}

bool CKeptWrites::DeleteFaxRec(int recId)
{
    if (Flush() && CDBFaxRec::DelFaxRec(recId))
        return true;
    g_faxes[recId] = KeptFax{true, Record_s()};
    Refused();
    return false;
}

bool CKeptWrites::ReadFaxRec(int recId, Record_s& record)
{
    const auto kept = g_faxes.find(recId);
    if (kept == g_faxes.end())
        return CDBFaxRec::GetFaxRecByRecID(record, recId);
    if (kept->second.deleted)
        return false;
    record = kept->second.record;
    return true;
}

bool CKeptWrites::SaveLocalUser(const UserInfo_s& user, bool add)
{
    const KeptUser kept{user, add};
    if (Flush() && WriteUser(kept))
        return true;
    g_users[user.SUserID] = kept;
    Refused();
    return false;
}

bool CKeptWrites::Flush()
{
    if (IsEmpty())
        return true;
    if (!SameDatabase())
        return IsEmpty();
    // One refusal is enough to know the database still refuses: the rest wait for the next try.
    while (!g_users.empty()) {
        const auto first = g_users.begin();
        if (!WriteUser(first->second)) {
            Refused();
            return false;
        }
        g_users.erase(first);
    }
    while (!g_faxes.empty()) {
        // Taken out before the list is told: its receivers may read the record again.
        const int recId = g_faxes.begin()->first;
        const KeptFax kept = g_faxes.begin()->second;
        g_faxes.erase(g_faxes.begin());
        if (!WriteFax(recId, kept)) {
            g_faxes.emplace(recId, kept);
            Refused();
            return false;
        }
    }
    Forget();
    return true;
}

bool CKeptWrites::IsEmpty()
{
    return g_faxes.empty() && g_users.empty();
}
