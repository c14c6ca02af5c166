#include "CKeptWrites.h"

#include "CClientDBManager.h"
#include "CDBIdentity.h"
#include "CKeptStore.h"
#include "CLinkwork.h"
#include "COutbox.h"
#include "CServer.h"
#include "CParlance.h"
#include "CUploadReserve.h"
#include "CommonText.h"
#include "RecipientText.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "ServerFax.h"
#include "WinTimers.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// The records whose kept changes the reserve file is to name (uploads the server has), as last
// followed; what is kept is the store's alone.
std::set<int> g_named;
// How many uploads the log was last told are kept without a reserve file (said once for each
// count, not at every follow).
size_t g_unnamedTold = 0;
unsigned int g_timer = 0;
// The main window was told that writes are kept: once, until nothing is kept.
bool g_told = false;

// The reserve file, the database it serves and its owner.
CUploadReserve g_reserve;
QString g_reserveDatabase;
CUploadReserve::Owner g_reserveOwner;
// Its last write was refused: nothing may go up until one is made.
bool g_reserveRefused = false;
// The room the fax about to be handed needs could not be reserved in it (want of room most often):
// that fax does not go up until it is.
bool g_roomRefused = false;
// What the file holds since its last write that held (a copy of sequence 0): it is written again
// whenever what it is to name differs, and only then. Empty until the first write.
QByteArray g_written;
// The changes an earlier run named are being made: the file is left as that run wrote it until all
// of them are made or kept again.
bool g_takingUp = false;
// Uploads the file named whose row could not be read when they were taken up: named again as they
// stand (the failure copy with them) and taken up at the next try.
std::vector<CUploadReserve::Upload> g_notTakenUp;

// "Fax "%1" (%2) was handed to the server and no answer came; the server's records do not have it
// either: it was not uploaded again and is filed as failed: ... 重发 ...".
constexpr unsigned int TEXT_UPLOAD_CUT_UNKNOWN = 40030;

// Whether a kept change is one of a fax the server has or may have: it clears the upload flag, or
// hands the fax to the server.
bool OfAnUpload(const FaxRecChange& change)
{
    return (change.ClearedBits() & COutbox::UPLOAD_FLAG) != 0 || (change.SetBits() & SUBTYPE_HANDED) != 0;
}

// The tries go on while anything is kept, or the reserve file still owes a write (refused, with
// nothing queued it would otherwise never be made again, and an exit would leave an old name in
// it to be made again over what the row holds by then).
void KeepTrying()
{
    const bool owed = !CKeptStore::IsEmpty() || (g_reserveRefused && g_reserve.IsOpen()) || !g_notTakenUp.empty();
    if (owed && !g_timer)
        g_timer = SetTimer(CKeptWrites::RETRY_MS, [](unsigned int) { CKeptWrites::Flush(); });
    if (!owed && g_timer) {
        KillTimer(g_timer);
        g_timer = 0;
    }
}

// The uploads the reserve file is to name now: those of the store's kept changes, and those it
// named that could not be taken up yet.
std::vector<CUploadReserve::Upload> ToName()
{
    std::vector<CUploadReserve::Upload> uploads;
    g_named.clear();
    const std::vector<Record_s>& waiting = CKeptStore::Waiting();
    for (const auto& [recId, kept] : CKeptStore::Changes()) {
        if (!OfAnUpload(kept.change))
            continue;
        CUploadReserve::Upload upload;
        upload.recId = recId;
        upload.change = kept.change;
        upload.deleted = kept.deleted;
        // Handed and its frames not known to be written: read as such by any build.
        upload.inFlight = (kept.change.SetBits() & SUBTYPE_HANDED) != 0
            && (kept.change.ClearedBits() & COutbox::UPLOAD_FLAG) == 0;
        // The copy of the numbers its end did not reach, still to be added, goes with it: the next
        // log-on adds it before it makes the end.
        const int fax = recId;
        const auto copy = std::find_if(waiting.begin(), waiting.end(),
                                       [fax](const Record_s& added) { return added.RecID == fax; });
        if (copy != waiting.end()) {
            upload.failureCopy = true;
            upload.copyTargets = copy->TargetNum;
            upload.copyCopies = copy->CCNum;
        }
        uploads.push_back(upload);
        g_named.insert(recId);
    }
    for (const CUploadReserve::Upload& upload : g_notTakenUp)
        if (g_named.insert(upload.recId).second)
            uploads.push_back(upload);
    return uploads;
}

// The reserve file follows what is kept: it names the uploads kept now (the store's kept
// changes that clear the upload flag or hand the fax to the server), each with what is kept of it. It is
// written whenever that differs from what it holds, whoever changed what is kept, and again after
// a refused write. Only the file of the kept changes' own database takes them: each database's
// file names its own records. False when a write was refused (said in the log): no fax may go up
// until one is made.
bool Follow()
{
    const std::vector<CUploadReserve::Upload> uploads = ToName();
    if (g_takingUp)
        return true;
    if (!g_reserve.IsOpen() || CClientDBManager::m_strDBPath != g_reserveDatabase) {
        if (!uploads.empty() && uploads.size() != g_unnamedTold)
            qWarning("%zu uploads kept without a reserve file: they are not named beyond this run", uploads.size());
        g_unnamedTold = uploads.size();
        return true;
    }
    const QByteArray named = CUploadReserve::Encode(0, g_reserveOwner, uploads, g_reserve.SlotSize());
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

// Something is kept: it waits for the next try, and the user hears of it once.
void Refused()
{
    KeepTrying();
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (g_told || !IsWindow(mainWnd))
        return;
    g_told = true;
    SendMessage(mainWnd, WM_LW_CHANGESKEPT);
}

// The store changed, whoever changed it (the server's answer, a retry, the user's write, a
// deletion, another database opened): the new records that landed are shown, the reserve file
// follows, so that the next log-on does not make again what landed meanwhile over what the row
// holds by then, and the tries go on while anything is kept. Once nothing is, the next refusal is
// told again.
void StoreChanged()
{
    for (Record_s& record : CKeptStore::TakeLanded())
        ShowWrittenRecord(record, nullptr);
    Follow();
    if (!CKeptStore::IsEmpty()) {
        Refused();
        return;
    }
    g_told = false;
    KeepTrying();
}

// The store tells every change of it here, from the library's start.
[[maybe_unused]] const bool g_followingStore = (CKeptStore::SetFollower(StoreChanged), true);

// Which fax was handed to the server without its word coming, and that it was not uploaded again.
// Only a fax without the server's id is ever handed: the id is the server's word.
void TellUploadCut(const Record_s& fax)
{
    TellStatusText(CParlance::GetResString(TEXT_UPLOAD_CUT_UNKNOWN).arg(fax.Title, FaxNumbersText(fax)));
}

// A fax whose id the server gave loses its upload flag (its 144 came before the run ended). The
// faxes of the database the server may have without its word about them: handed by a run
// that ended before the fate of their frames was known (still flagged for upload: they lose the
// flag and are not uploaded again), and gone up under an earlier build, whose outbox cleared the
// flag once the upload was written and kept nothing of it (an upload without the server's id in
// a state of the outbox, "00" or "01": they are handed). The history settles both.
void TakeUpHanded()
{
    std::vector<Record_s> rows;
    CDBFaxRec::GetFaxRecUnSend(rows);
    for (const Record_s& row : rows) {
        if (row.RecType != 1)
            continue;
        const bool flagged = (row.SubType & COutbox::UPLOAD_FLAG) != 0;
        // The server gave its id: it has the fax.
        if (row.FaxID != 0) {
            if (flagged)
                CKeptWrites::ChangeFaxRec(row.RecID, FaxRecChange().ClearSubTypeBits(COutbox::UPLOAD_FLAG));
            continue;
        }
        if (COutbox::AwaitsWord(row) && flagged)
            CKeptWrites::ChangeFaxRec(row.RecID, FaxRecChange().ClearSubTypeBits(COutbox::UPLOAD_FLAG));
        else if (!COutbox::AwaitsWord(row) && !flagged && (CodeToType(row.Status) == 0 || CodeToType(row.Status) == 1))
            CKeptWrites::ChangeFaxRec(row.RecID, FaxRecChange().SetSubTypeBits(SUBTYPE_HANDED));
    }
}

// Whether the server may still end the fax (and the reserve file then name that end): one handed
// to it, or with its id and no end yet (sent or failed); and the fax about to be handed.
bool MayStillEnd(const Record_s& row, int handing)
{
    if (row.RecID == handing || COutbox::AwaitsWord(row))
        return true;
    return row.RecType == 1 && row.FaxID != 0 && row.Status != QLatin1String("13") && row.Status != QLatin1String("14");
}

// Room in the reserve file for what it names now and for the end of every fax the server may still
// end, the one about to be handed among them, each at its largest: reserved while there is room
// (a fax is handed only then), so that such an end, refused by a full disk, is named in blocks the
// file has already. False, the reason in the file's error, when the room could not be made.
bool ReserveRoomFor(int handing)
{
    std::vector<Record_s> rows;
    if (!CDBFaxRec::GetFaxRecUnSend(rows) || std::none_of(rows.begin(), rows.end(), [handing](const Record_s& row) {
            return row.RecID == handing;
        }))
        return false;
    std::map<int, int> room;
    for (const CUploadReserve::Upload& upload : ToName())
        room[upload.recId] = CUploadReserve::SizeOf(upload);
    for (const Record_s& row : rows)
        if (MayStillEnd(row, handing))
            room[row.RecID] = std::max(room[row.RecID], CUploadReserve::RoomFor(row));
    int64_t bytes = 0;
    for (const auto& entry : room)
        bytes += entry.second;
    return g_reserve.Reserve(bytes);
}

// Whether the failure copy of the fax's end is stored already: the run that stored it ended (or
// the reserve file refused its next write) before the file stopped naming it. It is the row of the
// failed folder holding the fax's file and the numbers the copy names.
bool FailureCopyStored(const Record_s& copy, bool& read)
{
    std::vector<Record_s> failed;
    CDBFaxRec::GetFaxRecs(failed, copy.FolderID, &read);
    return std::any_of(failed.begin(), failed.end(), [&copy](const Record_s& row) {
        return row.RecID != copy.RecID && row.Status == copy.Status && row.StorePath == copy.StorePath
            && row.FaxID == copy.FaxID && row.TargetNum == copy.TargetNum && row.CCNum == copy.CCNum;
    });
}

} // namespace

bool CKeptWrites::TakeUp(const CUploadReserve::Upload& upload)
{
    FaxRecChange change = upload.change;
    if (upload.inFlight && !change.Sets(&Record_s::FaxID))
        change.SetSubTypeBits(SUBTYPE_HANDED);
    if (change.SetBits() & SUBTYPE_HANDED)
        change.ClearSubTypeBits(COutbox::UPLOAD_FLAG);
    // The failure copy an earlier run could not store is made again from the fax's row, as its
    // end made it, and added before that end lands (or kept again with it), unless that run stored
    // it.
    if (upload.failureCopy) {
        Record_s copy;
        bool read = true;
        const bool found = CDBFaxRec::GetStoredFaxRec(copy, upload.recId, &read);
        if (!read)
            return false;
        if (found) {
            change.ApplyTo(copy);
            copy.SubType &= ~1;
            copy.FolderID = FolderOr(20, 0);
            copy.Status = QStringLiteral("14");
            copy.TargetNum = upload.copyTargets;
            copy.CCNum = upload.copyCopies;
            const bool stored = FailureCopyStored(copy, read);
            if (!read)
                return false;
            if (!stored)
                CKeptStore::AddWaiting(copy);
        }
    }
    // Kept again, the store tells it.
    if (upload.deleted)
        CDBFaxRec::RemoveFaxRec(upload.recId, change);
    else
        CDBFaxRec::ChangeFaxRec(upload.recId, change);
    return true;
}

CDBFaxRec::ChangeResult CKeptWrites::ChangeFaxRec(int recId, const FaxRecChange& change)
{
    // What is kept goes first: it came before. Refused, this change is kept after it (no kept
    // change lands before the new records it depends on).
    Flush();
    return CDBFaxRec::ChangeFaxRec(recId, change);
}

CDBFaxRec::ChangeResult CKeptWrites::DeleteFaxRec(int recId)
{
    Flush();
    return CDBFaxRec::RemoveFaxRec(recId);
}

bool CKeptWrites::AddFaxRec(Record_s& record)
{
    if (Flush() && AddShownRecord(record))
        return true;
    CKeptStore::AddWaiting(record);
    return false;
}

bool CKeptWrites::SaveLocalUser(const UserInfo_s& user, bool add)
{
    if (Flush() && CKeptStore::WriteUser(user, add))
        return true;
    CKeptStore::KeepUser(user, add);
    return false;
}

bool CKeptWrites::Flush()
{
    // The uploads whose rows could not be read at the take-up, tried again in the reserve file's
    // own database.
    if (!g_notTakenUp.empty() && g_reserve.IsOpen() && g_reserveDatabase == CClientDBManager::m_strDBPath) {
        std::vector<CUploadReserve::Upload> again;
        again.swap(g_notTakenUp);
        // The file is left as it stands until each is made or named again.
        g_takingUp = true;
        for (const CUploadReserve::Upload& upload : again)
            if (!CKeptWrites::TakeUp(upload))
                g_notTakenUp.push_back(upload);
        g_takingUp = false;
    }
    // One try of everything kept, in the order it came; a refusal is enough to know the database
    // still refuses, the rest wait for the next try. What another database keeps waits for it.
    if (!CKeptStore::IsEmpty() && !CKeptStore::Land())
        Refused();
    // The reserve file takes a write it owes.
    Follow();
    const bool empty = CKeptStore::IsEmpty();
    if (empty) {
        g_told = false;
        KeepTrying();
    }
    return empty;
}

bool CKeptWrites::IsEmpty()
{
    return CKeptStore::IsEmpty();
}

unsigned int CKeptWrites::RetryTimer()
{
    return g_timer;
}

bool CKeptWrites::OpenReserve()
{
    if (!CClientDBManager::m_DB.IsOpen())
        return false;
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
    g_roomRefused = false;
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
    // The server has or may have these faxes since an earlier run: what it did to them is made
    // now, or kept again. A row that cannot be read keeps its change: only a row that is not there
    // ends it. A fax that run was handing to the server when it ended (in flight, the fate of its
    // frames not known) stays handed, without its upload flag: it is not uploaded again, and the
    // server's history settles it once the log-on is accepted (HandedUploads). One whose id the
    // server gave meanwhile has the server's word already.
    g_notTakenUp.clear();
    for (const CUploadReserve::Upload& upload : g_reserve.Read(owner))
        if (!CKeptWrites::TakeUp(upload))
            g_notTakenUp.push_back(upload);
    g_takingUp = false;
    TakeUpHanded();
    // What the database took is named no more.
    return Follow();
}

bool CKeptWrites::ReserveRefused(QString* path, QString* reason, bool* wantsRoom)
{
    if (!g_reserveRefused && !g_roomRefused)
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
    // Its end must find room in the file whatever the disk holds by then.
    g_roomRefused = !ReserveRoomFor(recId);
    if (g_roomRefused) {
        qWarning("No room in the reserve file %s for the end of fax record %d: %s; it waits", qUtf8Printable(g_reserve.Path()),
                 recId, qUtf8Printable(g_reserve.ErrorString()));
        return false;
    }
    // Handed in the fax's row; refused, the change is kept, and the reserve file names it, or
    // refuses.
    if (ChangeFaxRec(recId, FaxRecChange().SetSubTypeBits(SUBTYPE_HANDED)) == CDBFaxRec::CHANGE_NO_RECORD)
        return false;
    if (!g_reserveRefused)
        return true;
    // Not begun: nothing of it leaves until the file takes a write.
    ChangeFaxRec(recId, FaxRecChange().ClearSubTypeBits(SUBTYPE_HANDED));
    return false;
}

void CKeptWrites::EndUpload(int recId, bool reached)
{
    // Reached, the fax waits for the server's word without its upload flag; not, it was not
    // handed and stays queued. Either is one change of its row, kept when refused.
    ChangeFaxRec(recId, reached ? FaxRecChange().ClearSubTypeBits(COutbox::UPLOAD_FLAG)
                                : FaxRecChange().ClearSubTypeBits(SUBTYPE_HANDED));
}

void CKeptWrites::TellNotReceived(const Record_s& fax)
{
    TellUploadCut(fax);
}

std::vector<Record_s> CKeptWrites::KeptFaxes()
{
    std::vector<Record_s> faxes;
    for (const auto& [recId, kept] : CKeptStore::Changes()) {
        Record_s row;
        row.RecID = recId;
        CDBFaxRec::GetStoredFaxRec(row, recId);
        if (!kept.deleted)
            kept.change.ApplyTo(row);
        faxes.push_back(row);
    }
    const std::vector<Record_s>& waiting = CKeptStore::Waiting();
    faxes.insert(faxes.end(), waiting.begin(), waiting.end());
    return faxes;
}

bool CKeptWrites::KeepsUserRow()
{
    return CKeptStore::UserRows() != 0;
}

void CKeptWrites::ShutDown()
{
    // A write the file owes is tried once more: it names what is kept as it stands now.
    Follow();
    if (!IsEmpty())
        qWarning("%zu fax records and %zu user rows the database refused are let go at the end; %zu uploads "
                 "among them stay named in %s",
                 CKeptStore::Changes().size() + CKeptStore::Waiting().size(), CKeptStore::UserRows(),
                 g_named.size(), qUtf8Printable(g_reserve.Path()));
    // An upload not settled by now stays handed (in its row, or named here): the server may have
    // it. Nothing is written after this: the file keeps naming what it names.
    CKeptStore::Forget();
    g_told = false;
    g_named.clear();
    g_notTakenUp.clear();
    g_reserve.Close();
    g_reserveDatabase.clear();
    g_reserveOwner = CUploadReserve::Owner();
    g_reserveRefused = false;
    g_roomRefused = false;
    g_written.clear();
    KeepTrying();
}
