#include "CKeptWrites.h"

#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CLinkwork.h"
#include "COutbox.h"
#include "CServer.h"
#include "CUploadReserve.h"
#include "Linkwork.h"
#include "ServerFax.h"
#include "WinTimers.h"

#include <map>
#include <set>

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
// New records, in the order the server's answers made them.
std::vector<Record_s> g_added;
std::map<int, KeptUser> g_users;
// The records among g_faxes whose upload the server has: named in the reserve file.
std::set<int> g_uploaded;
// The database file the kept writes are meant for.
QString g_database;
unsigned int g_timer = 0;
bool g_told = false;

// The reserve file, the database it serves and the user it names.
CUploadReserve g_reserve;
QString g_reserveDatabase;
int g_reserveUser = 0;

void Forget()
{
    g_faxes.clear();
    g_added.clear();
    g_users.clear();
    g_uploaded.clear();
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
                 g_faxes.size() + g_added.size() + g_users.size());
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

// The reserve file names the uploads kept now. Only the file of the kept writes' own database
// takes them: each database's file names its own records.
void NameUploads()
{
    const QString database = g_database.isEmpty() ? CClientDBManager::m_strDBPath : g_database;
    if (!g_reserve.IsOpen() || database != g_reserveDatabase) {
        if (!g_uploaded.empty())
            qWarning("%zu uploads kept without a reserve file: they are not named beyond this run", g_uploaded.size());
        return;
    }
    if (!g_reserve.Write(g_reserveUser, g_uploaded))
        qWarning("The reserve file %s was not written: %s", qUtf8Printable(g_reserve.Path()),
                 qUtf8Printable(g_reserve.ErrorString()));
}

// The kept write of the record is stored: an upload among it is named no more.
void Stored(int recId)
{
    if (g_uploaded.erase(recId))
        NameUploads();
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

bool CKeptWrites::SaveUploaded(const Record_s& record)
{
    if (SaveFaxRec(record))
        return true;
    g_uploaded.insert(record.RecID);
    NameUploads();
    return false;
}

bool CKeptWrites::AddFaxRec(Record_s& record)
{
    if (Flush() && AddShownRecord(record))
        return true;
    g_added.push_back(record);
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

bool CKeptWrites::FindFaxRec(int folderId, int faxId, Record_s& record)
{
    for (const auto& [recId, kept] : g_faxes)
        if (!kept.deleted && kept.record.FolderID == folderId && kept.record.FaxID == faxId) {
            record = kept.record;
            return true;
        }
    // A stored row whose record is kept stands for a state that no longer holds.
    std::vector<Record_s> stored;
    CDBFaxRec::GetFaxRecByFaxID(stored, faxId);
    for (const Record_s& row : stored)
        if (row.FolderID == folderId && g_faxes.count(row.RecID) == 0) {
            record = row;
            return true;
        }
    return false;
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
    // New records first: the server's answer that made one (a failure copy) moved its fax after.
    while (!g_added.empty()) {
        Record_s record = g_added.front();
        if (!AddShownRecord(record)) {
            Refused();
            return false;
        }
        g_added.erase(g_added.begin());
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
        Stored(recId);
    }
    Forget();
    return true;
}

bool CKeptWrites::IsEmpty()
{
    return g_faxes.empty() && g_added.empty() && g_users.empty();
}

bool CKeptWrites::OpenReserve()
{
    if (!CClientDBManager::m_DB.IsOpen())
        return false;
    // Writes kept for another user's database are not this file's to name.
    if (!IsEmpty())
        SameDatabase();
    const QString database = CClientDBManager::m_strDBPath;
    const int userId = CServer::GetUserInfo().SUserID;
    if (g_reserve.IsOpen() && g_reserveDatabase == database && g_reserveUser == userId)
        return true;
    g_reserve.Close();
    g_reserveDatabase.clear();
    if (!g_reserve.Open(CUploadReserve::PathFor(database))) {
        qWarning("No reserve file %s: %s; queued faxes wait", qUtf8Printable(g_reserve.Path()),
                 qUtf8Printable(g_reserve.ErrorString()));
        return false;
    }
    g_reserveDatabase = database;
    g_reserveUser = userId;
    // The server has these faxes since an earlier run: their flags go now, or are kept again.
    for (const int recId : g_reserve.Read(userId)) {
        Record_s record;
        if (!ReadFaxRec(recId, record) || !(record.SubType & COutbox::UPLOAD_FLAG))
            continue;
        record.SubType &= ~COutbox::UPLOAD_FLAG;
        SaveUploaded(record);
    }
    // What the database took is named no more.
    NameUploads();
    return true;
}

std::vector<Record_s> CKeptWrites::KeptFaxes()
{
    std::vector<Record_s> faxes;
    for (const auto& [recId, kept] : g_faxes) {
        Record_s row = kept.record;
        if (!kept.deleted || CDBFaxRec::GetFaxRecByRecID(row, recId))
            faxes.push_back(row);
    }
    faxes.insert(faxes.end(), g_added.begin(), g_added.end());
    return faxes;
}

bool CKeptWrites::KeepsUserRow()
{
    return !g_users.empty();
}

void CKeptWrites::ShutDown()
{
    if (!IsEmpty())
        qWarning("%zu fax records and %zu user rows the database refused are let go at the end; %zu uploads "
                 "among them stay named in %s",
                 g_faxes.size() + g_added.size(), g_users.size(), g_uploaded.size(), qUtf8Printable(g_reserve.Path()));
    Forget();
    g_reserve.Close();
    g_reserveDatabase.clear();
    g_reserveUser = 0;
}
