#include "CKeptWrites.h"

#include "CClientDBManager.h"
#include "CDBIdentity.h"
#include "CDBUser.h"
#include "CLinkwork.h"
#include "COutbox.h"
#include "CServer.h"
#include "CParlance.h"
#include "CUploadReserve.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "ServerFax.h"
#include "WinTimers.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

struct KeptUser {
    UserInfo_s user;
    bool add = false;
};

// New records, in the order the server's answers made them; each still has the RecID of the
// record whose answer made it (a failure copy, that of its fax) until it is stored.
std::vector<Record_s> g_added;
std::map<int, KeptUser> g_users;
// The records whose kept changes the reserve file is to name (uploads the server has), as last
// followed; what is kept is the record layer's alone.
std::set<int> g_named;
// How many uploads the log was last told are kept without a reserve file (said once for each
// count, not at every follow).
size_t g_unnamedTold = 0;
// The database file the new records and the user's rows are meant for.
QString g_database;
unsigned int g_timer = 0;
bool g_told = false;

// The reserve file, the database it serves and its owner.
CUploadReserve g_reserve;
QString g_reserveDatabase;
CUploadReserve::Owner g_reserveOwner;
// Its last write was refused: nothing may go up until one is made.
bool g_reserveRefused = false;
// What the file holds since its last write that held (a copy of sequence 0): it is written again
// whenever what it is to name differs, and only then. Empty until the first write.
QByteArray g_written;
// The changes an earlier run named are being made: the file is left as that run wrote it until all
// of them are made or kept again.
bool g_takingUp = false;
// The record whose upload has begun and is not settled; 0 when none.
int g_inFlight = 0;

// "When the program last ended, fax "%1" (%2) was being handed to the server; whether the server
// received it is not known. It was not uploaded again and is filed as failed: ... 重发 ...".
constexpr unsigned int TEXT_UPLOAD_CUT_UNKNOWN = 40030;
// The same for a fax the server had given its id %3: the server has it.
constexpr unsigned int TEXT_UPLOAD_CUT_RECEIVED = 40031;

// Whether a kept change is one of a fax the server has: it clears the upload flag.
bool OfAnUpload(const FaxRecChange& change)
{
    return (change.ClearedBits() & COutbox::UPLOAD_FLAG) != 0;
}

bool FaxesKept()
{
    return !CDBFaxRec::KeptRecIDs().empty();
}

void Forget()
{
    g_added.clear();
    g_users.clear();
    g_database.clear();
    g_told = false;
}

// The tries go on while anything is kept, or the reserve file still owes a write (refused, with
// nothing queued it would otherwise never be made again, and an exit would leave an old name in
// it to be made again over what the row holds by then).
void KeepTrying()
{
    const bool owed = !CKeptWrites::IsEmpty() || (g_reserveRefused && g_reserve.IsOpen());
    if (owed && !g_timer)
        g_timer = SetTimer(CKeptWrites::RETRY_MS, [](unsigned int) { CKeptWrites::Flush(); });
    if (!owed && g_timer) {
        KillTimer(g_timer);
        g_timer = 0;
    }
}

// Whether the new records and user rows kept still have their database: another user's opened
// meanwhile drops them, none open keeps them waiting.
bool SameDatabase()
{
    if (g_database.isEmpty() || g_database == CClientDBManager::m_strDBPath)
        return true;
    if (CClientDBManager::m_DB.IsOpen()) {
        qWarning("%zu kept database writes dropped: another database is open", g_added.size() + g_users.size());
        Forget();
        KeepTrying();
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

// The reserve file follows what is kept: it names the uploads kept now (the record layer's kept
// changes that clear the upload flag), each with what is kept of it, and the upload in flight. It
// is written whenever that differs from what it holds, whoever changed what is kept, and again
// after a refused write. Only the file of the kept changes' own database takes them: each
// database's file names its own records. False when a write was refused (said in the log): no fax
// may go up until one is made.
bool Follow()
{
    std::vector<CUploadReserve::Upload> uploads;
    g_named.clear();
    for (const int recId : CDBFaxRec::KeptRecIDs()) {
        CUploadReserve::Upload upload;
        upload.recId = recId;
        if (!CDBFaxRec::GetKept(recId, upload.change, upload.deleted) || !OfAnUpload(upload.change))
            continue;
        // The copy of the numbers its end did not reach, still to be added, goes with it: the next
        // log-on adds it before it makes the end.
        const auto copy = std::find_if(g_added.begin(), g_added.end(),
                                       [recId](const Record_s& added) { return added.RecID == recId; });
        if (copy != g_added.end()) {
            upload.failureCopy = true;
            upload.copyTargets = copy->TargetNum;
            upload.copyCopies = copy->CCNum;
        }
        uploads.push_back(upload);
        g_named.insert(recId);
    }
    if (g_inFlight != 0) {
        auto named = std::find_if(uploads.begin(), uploads.end(),
                                  [](const CUploadReserve::Upload& upload) { return upload.recId == g_inFlight; });
        if (named == uploads.end()) {
            CUploadReserve::Upload upload;
            upload.recId = g_inFlight;
            // What the server's answers to it changed meanwhile, when the database refused it.
            CDBFaxRec::GetKept(g_inFlight, upload.change, upload.deleted);
            named = uploads.insert(uploads.end(), upload);
        }
        named->inFlight = true;
    }
    if (g_takingUp)
        return true;
    if (!g_reserve.IsOpen() || CClientDBManager::m_strDBPath != g_reserveDatabase) {
        if (!uploads.empty() && uploads.size() != g_unnamedTold)
            qWarning("%zu uploads kept without a reserve file: they are not named beyond this run", uploads.size());
        g_unnamedTold = uploads.size();
        return true;
    }
    const QByteArray named = CUploadReserve::Encode(0, g_reserveOwner, uploads);
    if (!g_reserveRefused && !g_written.isEmpty() && named == g_written)
        return true;
    // Said in the log once, as the refusals begin: the retries that follow each second say nothing new.
    const bool refusedBefore = g_reserveRefused;
    g_reserveRefused = !g_reserve.Write(g_reserveOwner, uploads);
    if (g_reserveRefused && !refusedBefore)
        qWarning("The reserve file %s was not written: %s; no fax goes up until it is", qUtf8Printable(g_reserve.Path()),
                 qUtf8Printable(g_reserve.ErrorString()));
    g_written = g_reserveRefused ? QByteArray() : named;
    // A refused write is tried again, whether or not anything else is kept.
    KeepTrying();
    return !g_reserveRefused;
}

// A write was refused: it waits for the next try, and the user hears of it once.
void Refused()
{
    if (g_database.isEmpty())
        g_database = CClientDBManager::m_strDBPath;
    KeepTrying();
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (g_told || !IsWindow(mainWnd))
        return;
    g_told = true;
    SendMessage(mainWnd, WM_LW_CHANGESKEPT);
}

// What became of a change of the record: kept, it waits (stored or gone, KeptEnded has followed
// it); the reserve file follows either way.
CDBFaxRec::ChangeResult Settled(CDBFaxRec::ChangeResult result)
{
    if (result == CDBFaxRec::CHANGE_KEPT)
        Refused();
    Follow();
    return result;
}

// Nothing is kept any more: the next refusal is told again.
void NothingKept()
{
    Forget();
    KeepTrying();
}

// A kept change of a fax record ended, whoever ended it (the server's next answer, a retry, the
// user's write, a deletion): the reserve file follows it, so that the next log-on does not make
// it again over what the row holds by then.
void KeptEnded(int)
{
    Follow();
    if (CKeptWrites::IsEmpty())
        NothingKept();
}

// Stores the new records kept, in the order they were made, up to the last one the record's
// answers made; false at the first the database refuses.
bool StoreAdded(int upToRecId)
{
    const auto last = std::find_if(g_added.rbegin(), g_added.rend(),
                                   [upToRecId](const Record_s& record) { return record.RecID == upToRecId; });
    if (last == g_added.rend())
        return true;
    size_t count = size_t(g_added.rend() - last);
    bool stored = true;
    for (; count > 0; --count) {
        Record_s record = g_added.front();
        if (!AddShownRecord(record)) {
            stored = false;
            break;
        }
        g_added.erase(g_added.begin());
    }
    if (!stored)
        Refused();
    // The end of the fax may be named whole now.
    Follow();
    return stored;
}

// A kept change lands only after the new records it depends on: its end before the copy of the
// numbers it did not reach would leave that copy in memory alone.
bool StoreFirst(int recId)
{
    if (std::none_of(g_added.begin(), g_added.end(), [recId](const Record_s& record) { return record.RecID == recId; }))
        return true;
    return SameDatabase() && StoreAdded(recId);
}

// The record layer tells every end of a kept change here, and asks before one lands, from the
// library's start.
[[maybe_unused]] const bool g_followingKept =
    (CDBFaxRec::SetKeptEnded(KeptEnded), CDBFaxRec::SetKeptDependsOn(StoreFirst), true);

// Whether the record of an upload a run ended in still waited for it: its row, read, still has
// the upload flag. One whose upload was settled before the end (or which the server's end
// reached) went up as far as this client knows, and there is nothing to tell.
bool StillQueued(int recId, Record_s& row)
{
    bool read = false;
    if (CDBFaxRec::GetFaxRecByRecID(row, recId, &read))
        return (row.SubType & COutbox::UPLOAD_FLAG) != 0;
    if (!read)
        qWarning("Fax record %d, whose upload the program ended in, cannot be read: it is not uploaded again", recId);
    return false;
}

// Which fax the program ended in the upload of, and that it was not uploaded again: by what is
// known of it, its server id when the server gave one.
void TellUploadCut(const Record_s& fax)
{
    const QString numbers = QString(fax.TargetNum).replace(QLatin1Char('|'), QStringLiteral("、"));
    if (fax.FaxID != 0)
        TellStatusText(CParlance::GetResString(TEXT_UPLOAD_CUT_RECEIVED).arg(fax.Title, numbers, QString::number(fax.FaxID)));
    else
        TellStatusText(CParlance::GetResString(TEXT_UPLOAD_CUT_UNKNOWN).arg(fax.Title, numbers));
}

} // namespace

CDBFaxRec::ChangeResult CKeptWrites::ChangeFaxRec(int recId, const FaxRecChange& change)
{
    // What is kept goes first: it came before. Refused, this change is kept after it (the record
    // layer lands no kept change before what it depends on).
    Flush();
    return Settled(CDBFaxRec::ChangeFaxRec(recId, change));
}

CDBFaxRec::ChangeResult CKeptWrites::DeleteFaxRec(int recId)
{
    Flush();
    return Settled(CDBFaxRec::RemoveFaxRec(recId));
}

bool CKeptWrites::AddFaxRec(Record_s& record)
{
    if (Flush() && AddShownRecord(record))
        return true;
    g_added.push_back(record);
    Refused();
    Follow();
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
    // One try of everything kept, in the order it came; false at the first refusal: one is enough
    // to know the database still refuses, the rest wait for the next try.
    const auto landAll = [] {
        while (!g_users.empty()) {
            const auto first = g_users.begin();
            if (!WriteUser(first->second))
                return false;
            g_users.erase(first);
        }
        // New records first: the server's answer that made one (a failure copy) moved its fax after.
        if (!g_added.empty() && !StoreAdded(g_added.back().RecID))
            return false;
        // A kept change is read into every row already: the list shows it, and its landing changes
        // nothing the user sees.
        for (const int recId : CDBFaxRec::KeptRecIDs())
            if (CDBFaxRec::WriteKept(recId) == CDBFaxRec::CHANGE_KEPT)
                return false;
        return true;
    };
    if (!IsEmpty() && SameDatabase() && !landAll())
        Refused();
    // The reserve file follows whatever landed (and takes a write it owes); what another database
    // keeps waits for it.
    Follow();
    const bool empty = IsEmpty();
    if (empty)
        NothingKept();
    return empty;
}

bool CKeptWrites::IsEmpty()
{
    return g_added.empty() && g_users.empty() && !FaxesKept();
}

unsigned int CKeptWrites::RetryTimer()
{
    return g_timer;
}

bool CKeptWrites::OpenReserve()
{
    if (!CClientDBManager::m_DB.IsOpen())
        return false;
    // Writes kept for another user's database are not this file's to name.
    if (!IsEmpty())
        SameDatabase();
    const QString database = CClientDBManager::m_strDBPath;
    CUploadReserve::Owner owner;
    owner.userId = CServer::GetUserInfo().SUserID;
    owner.databaseId = CDBIdentity::DatabaseID();
    if (owner.databaseId.isEmpty()) {
        qWarning("The id of the database %s cannot be read; queued faxes wait", qUtf8Printable(database));
        return false;
    }
    if (g_reserve.IsOpen() && g_reserveDatabase == database && g_reserveOwner.userId == owner.userId
        && g_reserveOwner.databaseId == owner.databaseId)
        return !g_reserveRefused || Follow();
    const QString path = CUploadReserve::PathFor(database);
    // Said in the log once, as the refusals begin: the tries that follow each tick say nothing new.
    const bool refusedBefore = g_reserveRefused && !g_reserve.IsOpen() && g_reserve.Path() == path;
    g_reserve.Close();
    g_reserveDatabase.clear();
    g_reserveRefused = false;
    if (!g_reserve.Open(path)) {
        if (!refusedBefore)
            qWarning("No reserve file %s: %s; queued faxes wait", qUtf8Printable(path), qUtf8Printable(g_reserve.ErrorString()));
        g_reserveRefused = true;
        return false;
    }
    g_reserveDatabase = database;
    g_reserveOwner = owner;
    g_written.clear();
    g_takingUp = true;
    // The server has these faxes since an earlier run: what it did to them is made now, or kept
    // again. A row that cannot be read keeps its change: only a row that is not there ends it.
    // The server may have a fax whose upload that run ended in: it is not uploaded again (its flag
    // goes with the rest of the change), and the user hears which fax it is. Without the server's
    // id it is filed as failed in the same change, where the user can send it again.
    std::vector<std::pair<Record_s, Record_s>> cut;   // as it was, as it is
    for (const CUploadReserve::Upload& upload : g_reserve.Read(owner)) {
        FaxRecChange change = upload.change;
        Record_s was;
        const bool wasQueued = upload.inFlight && !upload.deleted && StillQueued(upload.recId, was);
        if (upload.inFlight)
            change.ClearSubTypeBits(COutbox::UPLOAD_FLAG);
        // The failure copy an earlier run could not store is made again from the fax's row, as its
        // end made it, and added before that end lands (or kept again with it).
        Record_s copy;
        if (upload.failureCopy && CDBFaxRec::GetStoredFaxRec(copy, upload.recId)) {
            change.ApplyTo(copy);
            copy.SubType &= ~1;
            copy.FolderID = FolderOr(20, 0);
            copy.Status = QStringLiteral("14");
            copy.TargetNum = upload.copyTargets;
            copy.CCNum = upload.copyCopies;
            if (g_database.isEmpty())
                g_database = CClientDBManager::m_strDBPath;
            g_added.push_back(copy);
        }
        Record_s now = was;
        change.ApplyTo(now);
        if (wasQueued && now.FaxID == 0) {
            change.Set(&Record_s::FolderID, FolderOr(20, 0)).Set(&Record_s::Status, QStringLiteral("14")).ClearSubTypeBits(1);
            change.ApplyTo(now);
        }
        const CDBFaxRec::ChangeResult result = upload.deleted ? CDBFaxRec::RemoveFaxRec(upload.recId, change)
                                                              : CDBFaxRec::ChangeFaxRec(upload.recId, change);
        if (result == CDBFaxRec::CHANGE_KEPT)
            Refused();
        if (wasQueued && result != CDBFaxRec::CHANGE_NO_RECORD)
            cut.emplace_back(was, now);
    }
    g_takingUp = false;
    for (const auto& [was, now] : cut) {
        if (was.FolderID != now.FolderID) {
            CLinkwork::ListRemoveRec(was);
            CLinkwork::UpdateTreeNum(was.FolderID);
            CLinkwork::UpdateTreeNum(now.FolderID);
            CLinkwork::InsertRec(now);
        }
        TellUploadCut(now);
    }
    // What the database took is named no more.
    return Follow();
}

bool CKeptWrites::ReserveRefused(QString* path, QString* reason, bool* wantsRoom)
{
    if (!g_reserveRefused)
        return false;
    if (path)
        *path = g_reserve.Path();
    if (reason)
        *reason = g_reserve.ErrorString();
    if (wantsRoom)
        *wantsRoom = g_reserve.WantsRoom();
    return true;
}

bool CKeptWrites::BeginUpload(int recId)
{
    if (!g_reserve.IsOpen() || g_reserveDatabase != CClientDBManager::m_strDBPath)
        return false;
    g_inFlight = recId;
    if (Follow())
        return true;
    // Not begun: nothing of it leaves until the file takes a write.
    g_inFlight = 0;
    return false;
}

void CKeptWrites::EndUpload(int recId, bool reached)
{
    // The flag is cleared (or kept cleared) before the upload is named in flight no more: a crash
    // between the two leaves the fax named, never queued and unnamed.
    if (reached)
        ChangeFaxRec(recId, FaxRecChange().ClearSubTypeBits(COutbox::UPLOAD_FLAG));
    if (recId != g_inFlight)
        return;
    g_inFlight = 0;
    Follow();
}

std::vector<Record_s> CKeptWrites::KeptFaxes()
{
    std::vector<Record_s> faxes;
    for (const int recId : CDBFaxRec::KeptRecIDs()) {
        FaxRecChange change;
        bool deleted = false;
        CDBFaxRec::GetKept(recId, change, deleted);
        Record_s row;
        row.RecID = recId;
        CDBFaxRec::GetStoredFaxRec(row, recId);
        if (!deleted)
            change.ApplyTo(row);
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
    // A write the file owes is tried once more: it names what is kept as it stands now.
    Follow();
    if (!IsEmpty())
        qWarning("%zu fax records and %zu user rows the database refused are let go at the end; %zu uploads "
                 "among them stay named in %s",
                 CDBFaxRec::KeptRecIDs().size() + g_added.size(), g_users.size(), g_named.size(),
                 qUtf8Printable(g_reserve.Path()));
    Forget();
    CDBFaxRec::ForgetKept();
    g_named.clear();
    // An upload not settled by now stays named in flight: the server may have it.
    g_inFlight = 0;
    g_reserve.Close();
    g_reserveDatabase.clear();
    g_reserveOwner = CUploadReserve::Owner();
    g_reserveRefused = false;
    g_written.clear();
    KeepTrying();
}
