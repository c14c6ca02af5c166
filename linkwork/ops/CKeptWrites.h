#pragma once
// Local writes of what the server has already done (a fax uploaded, sent, given its server id, a
// decision taken, the account it changed) that the database refused, a full disk most often.
// The server will not say it again, so such a write is not dropped. A fax record's change is kept
// by the record layer (CDBFaxRec), which reads it into every row from then on: the client's list
// and folder counts show it at once, as if stored. Here such writes are tried again every
// RETRY_MS (and whenever the outbox ticks) until the database takes them, and the main window is
// told once (WM_LW_CHANGESKEPT) until everything kept has been written: whoever ends a kept change
// of a fax record (a retry, the server's next answer, the user's write, a deletion), the record
// layer tells it here, and once nothing is kept the retries stop and the next refusal is told
// again. New records the server's answers make (a failure copy) and the user's row are kept here
// until they land; a new record is shown once it is stored. A kept change lands only after the new
// records it depends on (the record layer asks here first, whoever lands it): the end of a fax
// never lands before the copy of the numbers it did not reach.
//
// Kept writes belong to the database they were meant for: another user's database opened
// meanwhile drops them. They live as long as the library: with one exception, what is kept is
// gone at the end of the program. The exception is a fax whose upload the server has: while its
// cleared upload flag is kept it is named in the user's reserve file (CUploadReserve) with what
// is kept for it (its server id, folder and state, or its deletion), and the next log-on makes
// these changes (kept again should the disk still refuse), so that no fax goes up twice and each
// ends where the server put it, also across an exit. The record layer alone holds what is kept of
// a fax record: the uploads the file names are read from its kept changes (those that clear the
// upload flag: the outbox's settling, the end of sending, and the server's other answers about a
// fax whose upload is settled say so), with the failure copy still
// to be added, after every change of what is kept, whoever made or ended it, and the file is
// written whenever that differs from what it holds; a refused write is tried again until it
// holds, also when nothing else is kept. Each upload is named there as in flight
// before its first byte leaves, until its fate is settled: the next log-on after a crash clears the
// upload flag of such a fax whose upload was not settled and tells the user which fax it is, since
// the server may have it. While the reserve file cannot be written no fax goes up.
#include "CDBFaxRec.h"
#include "FaxRecChange.h"
#include "Records.h"

#include <vector>

class CKeptWrites
{
public:
    static constexpr unsigned int RETRY_MS = 1000;

    // The server's change of a fax record, over what is kept of it and the row as it stands
    // (CDBFaxRec::ChangeFaxRec); kept when it cannot be written now. A kept change that clears
    // the upload flag names the fax in the reserve file.
    static CDBFaxRec::ChangeResult ChangeFaxRec(int recId, const FaxRecChange& change);
    // The server's deletion of a fax record; kept when it cannot be made now.
    static CDBFaxRec::ChangeResult DeleteFaxRec(int recId);
    // A new record the server's answer makes (it gets its RecID), then the folder count and the
    // insert-record callback; kept when refused and added, shown then, once the database takes it.
    static bool AddFaxRec(Record_s& record);

    // The user's row replaced, or added when there is none and add is true; kept when refused.
    static bool SaveLocalUser(const UserInfo_s& user, bool add);

    // Opens the reserve file of the open database for the logged-on user, giving it its blocks,
    // and makes the changes an earlier run named there. True when it is open and written; false
    // (said in the log) when there was no room for it or its last write was refused: nothing may
    // go up then.
    static bool OpenReserve();
    // Whether the reserve file of the open database could not be opened, or its last write was
    // refused; then also the file's path, the reason, and whether it was the disk's want of room,
    // when asked for.
    static bool ReserveRefused(QString* path = nullptr, QString* reason = nullptr, bool* wantsRoom = nullptr);

    // Names the upload of the record in the reserve file as in flight; made before its first byte
    // leaves. False when the file does not serve the open database or refused the write: the
    // upload may not begin then.
    static bool BeginUpload(int recId);
    // The fate of the upload begun: reached (every frame of it, its record last, went out) clears
    // the fax's upload flag, kept when refused; either way the upload is in flight no more.
    static void EndUpload(int recId, bool reached);

    // Writes what is kept; true when nothing is kept any more (the reserve file then names none of
    // it, however it ended).
    static bool Flush();
    static bool IsEmpty();
    // The timer that tries what is kept again (every RETRY_MS); 0 once nothing is kept and the
    // reserve file owes no write.
    static unsigned int RetryTimer();

    // What is kept, for telling: each fax record as it was to be written (a deletion as its row
    // stands, a new record as it was to be added), and whether a user's row is among it.
    static std::vector<Record_s> KeptFaxes();
    static bool KeepsUserRow();

    // The end of the library: what is still kept is said in the log and let go; the reserve file
    // keeps naming the uploads among it, and an upload still in flight.
    static void ShutDown();
};
