#include "COutbox.h"

#include "CClientSocket.h"
#include "CDBFaxRec.h"
#include "CKeptStore.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COPDBSync.h"
#include "COPFaxFile.h"
#include "COPFaxSend.h"
#include "CParlance.h"
#include "CServer.h"
#include "CWaitingReplies.h"
#include "CommonPaths.h"
#include "FaxRecordMoves.h"
#include "HandedUploads.h"
#include "WinTimers.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

// "The fax file is missing or cannot be deciphered; it was not sent".
constexpr unsigned int TEXT_FILE_UNSENDABLE = 40002;
// "No room left where "%1" is: the queued fax waits and goes once there is room".
constexpr unsigned int TEXT_WAITS_FOR_ROOM = 40020;
// "The queued fax waits: the file that names uploads, "%1", was not written (%2); it goes once the
// file takes a write".
constexpr unsigned int TEXT_WAITS_FOR_RESERVE = 40021;

bool g_running = false;
unsigned int g_timerId = 0;

// The upload whose frames are still queued: its record and the connection's group of frames. Only
// their fate is read from here (written whole or dropped); what became of the fax after that is its
// row's.
struct PendingUpload {
    int recId = 0;
    unsigned int group = 0;
} g_pending;

bool g_waitTold = false;

// Why the queued fax waits: said once until a fax goes.
void TellWaiting(const QString& text)
{
    if (!g_waitTold)
        g_waitTold = ShowStatusText(text);
}

// The queued fax waits for room in folder (for its plain copy, or for the reserve file that
// outlives the run).
void TellWaitingForRoom(const QString& folder)
{
    TellWaiting(CParlance::GetResString(TEXT_WAITS_FOR_ROOM).arg(QDir::toNativeSeparators(folder)));
}

// The queued fax waits for the reserve file, without which no upload may begin: the file could
// not be made or its last write was refused. Want of room is told as such, with the file's folder;
// any other reason with the file. Nothing is told when no file was tried (the database's id could
// not be read: its refusal is the database's, said in the log).
void TellWaitingForTheReserve()
{
    QString path;
    QString reason;
    bool wantsRoom = false;
    if (!CKeptWrites::ReserveRefused(&path, &reason, &wantsRoom))
        return;
    if (wantsRoom)
        TellWaitingForRoom(QFileInfo(path).absolutePath());
    else
        TellWaiting(CParlance::GetResString(TEXT_WAITS_FOR_RESERVE).arg(QDir::toNativeSeparators(path), reason));
}

bool CanSend()
{
    return CLinkwork::Connection().GetState() == CPacketSocket::STATE_CONNECTED && !CServer::IsOffline();
}

} // namespace

void COutbox::StartSending()
{
    if (g_running || !CanSend())
        return;
    g_timerId = SetTimer(TICK_MS, [](unsigned int) { Tick(); });
    g_running = g_timerId != 0;
}

void COutbox::StopSending()
{
    if (g_timerId)
        KillTimer(g_timerId);
    g_timerId = 0;
    g_running = false;
    // An upload whose fate is known is settled now; one still on its way stays begun, and is
    // settled when the outbox next runs or the traffic ends.
    SettlePending();
}

void COutbox::EndSending()
{
    StopSending();
    if (g_pending.group == 0)
        return;
    // Settled only once nothing more can leave: a fate read while frames may still go out could
    // turn out wrong a moment later. This one never will be known, so the fax stays handed (its
    // row says so, or the reserve file): it is not uploaded again, and the next log-on asks the
    // server.
    qWarning("The upload of fax record %d was still on its way when the traffic ended", g_pending.recId);
    CLinkwork::Connection().TakeGroupFate(g_pending.group);
    g_pending = PendingUpload();
}

bool COutbox::IsRunning()
{
    return g_running;
}

unsigned int COutbox::TimerID()
{
    return g_timerId;
}

bool COutbox::AwaitsWord(const Record_s& row)
{
    return (row.SubType & SUBTYPE_HANDED) != 0;
}

bool COutbox::IsQueued(const Record_s& row)
{
    return (row.SubType & UPLOAD_FLAG) != 0 && !AwaitsWord(row);
}

bool COutbox::SettlePending()
{
    if (g_pending.group == 0)
        return false;
    const CPacketSocket::GroupFate fate = CLinkwork::Connection().TakeGroupFate(g_pending.group);
    if (fate == CPacketSocket::GROUP_PENDING)
        return true;
    // Written whole, the server may have the fax now: its upload flag goes and it waits for the
    // server's word (a refused change is kept, also across an exit: the fax never goes twice).
    // Dropped, nothing of its record reached the server: it was not handed and goes again whole.
    CKeptWrites::EndUpload(g_pending.recId, fate == CPacketSocket::GROUP_WRITTEN);
    g_pending = PendingUpload();
    return false;
}

void COutbox::Tick()
{
    if (SettlePending())
        return;   // one upload at a time: the next waits until this one has left
    // Nothing goes before the server accepted the log-on the connection opened with: a fax it
    // dropped meanwhile would count as uploaded. A refusal takes the user offline.
    if (CLinkwork::Connection().IsReLogOnPending())
        return;
    // Faxes an earlier run uploaded have their flags cleared first (the log-on did so already
    // unless the reserve file could not be made then). Without the file an upload's fact could not
    // outlive a full disk at exit: nothing goes up until there is room for it.
    const bool reserved = CKeptWrites::OpenReserve();
    // The database refuses what the server has done (a full disk): nothing new goes, and the
    // server is not asked for lists the database could not take either, until it takes what is
    // kept.
    if (!CKeptWrites::Flush())
        return;
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecUnSend(records);
    if (records.empty()) {
        StopSending();
        return;
    }
    bool uploaded = false;
    bool deferred = false;
    for (Record_s& record : records) {
        if (record.RecType != 1 || !IsQueued(record) || !CanSend())
            continue;
        if (!reserved) {
            TellWaitingForTheReserve();
            deferred = true;
            break;
        }
        if (record.FaxID != 0) {
            // The server gave this fax its id: it has it, whatever the flag says. A refused change
            // is kept, and nothing more goes up until it is stored.
            if (CKeptWrites::ChangeFaxRec(record.RecID, FaxRecChange().ClearSubTypeBits(UPLOAD_FLAG))
                == CDBFaxRec::CHANGE_KEPT) {
                deferred = true;
                break;
            }
            continue;
        }
        // Handed before its first byte leaves: should the program end before the upload is
        // settled, the next log-on knows the server may have the fax, and asks it.
        if (!CKeptWrites::BeginUpload(record.RecID)) {
            TellWaitingForTheReserve();
            deferred = true;
            break;
        }
        HandedUploads::HandingAgain(record.RecID);
        unsigned char hash[17] = {};
        const unsigned int group = CLinkwork::Connection().BeginGroup();
        const COPFaxFile::SEND_RESULT result = COPFaxFile::SendFile(record.StorePath, hash, group);
        if (result == COPFaxFile::SEND_LATER) {
            // The fax is fine: it keeps its flag and the outbox runs on, so the next tick tries it
            // again.
            CLinkwork::Connection().TakeGroupFate(group);
            CKeptWrites::EndUpload(record.RecID, false);
            TellWaitingForRoom(GetPrivateTempDir());
            deferred = true;
            break;
        }
        if (result == COPFaxFile::SEND_BADFILE) {
            CLinkwork::Connection().TakeGroupFate(group);
            // Announcing the record without its file would report a fax that can never be sent.
            RefileRecord(record, 20, QStringLiteral("14"), true, FaxRecChange().ClearSubTypeBits(UPLOAD_FLAG));
            CKeptWrites::EndUpload(record.RecID, false);
            ShowStatusText(TEXT_FILE_UNSENDABLE);
            uploaded = true;
            break;
        }
        COPFaxSend::SendFaxRec(record, hash, group);
        g_pending.recId = record.RecID;
        g_pending.group = group;
        g_waitTold = false;
        uploaded = true;
        break;
    }
    // A fax waiting for room asks for nothing: the lists would meet the same full disk at every
    // tick.
    if (deferred)
        return;
    // The synchronisation asked again after a lost one, still unanswered on this connection, brings
    // all that this one would unless a fax went up since: asked again, every list would come twice.
    if (uploaded || !CWaitingReplies::SyncAskedAgainWaits()) {
        std::string sync = DBSyncMarker();
        COPDBSync::SendDBSync(sync);
    }
    if (!uploaded)
        StopSending();
}

