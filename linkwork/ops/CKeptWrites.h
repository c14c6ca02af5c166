#pragma once
// Local writes of what the server has already done (a fax uploaded, sent, given its server id, a
// decision taken, the account it changed) that the database refused, a full disk most often.
// The server will not say it again, so such a write is not dropped. What is kept is held by the
// store of what is kept (CKeptStore), its one owner: the kept changes of fax records, which the
// record layer reads into every row from then on (the client's list and folder counts show them
// at once, as if stored), the new records the server's answers make (a failure copy) and the
// user's row waiting for room, all for one database. The store lands a
// new record before the change that depends on it, whoever lands that change: the end of a fax
// never lands before the copy of the numbers it did not reach.
//
// This is what is done about it. The server's changes of fax records, its new records and the
// user's row are written here, after what is kept (which came before). What is kept is tried again
// every RETRY_MS (and whenever the outbox ticks) until the database takes it, and the main window
// is told once (WM_LW_CHANGESKEPT) until everything kept has been written. The store tells every
// change of it here, whoever made it (a retry, the server's next answer, the user's write, a
// deletion, another database opened): a new record that landed is shown then, and once nothing is
// kept the retries stop and the next refusal is told again.
//
// What is kept lives as long as the library: with one exception, it is gone at the end of the
// program. The exception is a fax whose upload the server has: while its cleared upload flag is
// kept it is named in the user's reserve file (CUploadReserve) with what is kept for it (its
// server id, folder, state, times and numbers, or its deletion, and the failure copy still to be
// added), and the next log-on makes these changes (kept again should the disk still refuse), so
// that no fax goes up twice and each ends where the server put it, also across an exit. The file
// is written from the store after every change of it and whenever that differs from what it
// holds; a refused write is tried again until it holds, also when nothing else is kept. A fax
// handed to the server whose row refused the change is named there too: the next log-on finds it
// handed, clears its upload flag should the run have ended before its frames were known to be
// written, and the server's history settles it. While the reserve file cannot be written no fax
// goes up.
#include "CDBFaxRec.h"
#include "FaxRecChange.h"
#include "Records.h"

#include <vector>

class CKeptWrites
{
public:
    static constexpr unsigned int RETRY_MS = 1000;

    // The server's change of a fax record, over what is kept of it and the row as it stands
    // (CDBFaxRec::ChangeFaxRec), after what is kept; kept when it cannot be written now. A kept
    // change that clears the upload flag names the fax in the reserve file.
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

    // Hands the record's fax to the server (SUBTYPE_HANDED in its row, kept when refused and then
    // named in the reserve file); made before its first byte leaves. False when the file does not
    // serve the open database or refused the write: the upload may not begin then.
    static bool BeginUpload(int recId);
    // The fate of the upload's frames: reached (every frame of it, its record last, went out)
    // clears the fax's upload flag, and it waits for the server's word; not reached, it was not
    // handed after all and stays queued. Kept when refused.
    static void EndUpload(int recId, bool reached);
    // Tells which fax the server does not have although it was handed to it: not uploaded again,
    // filed where 重发 sends it.
    static void TellNotReceived(const Record_s& fax);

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
    // keeps naming the uploads among it, a fax being handed among them.
    static void ShutDown();
};
