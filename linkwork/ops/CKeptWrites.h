#pragma once
// Local writes of what the server has already done (a fax uploaded, sent, given its server id, a
// decision taken, the account it changed) that the database refused, a full disk most often.
// The server will not say it again, so such a write is not dropped: it is kept here, in memory,
// read back in place of the stored row by whoever changes that row next, and written again every
// RETRY_MS (and whenever the outbox ticks) until the database takes it. Until then the client's
// list shows what is stored; once a fax record lands, the list and the folder counts follow it.
// The main window is told once (WM_LW_CHANGESKEPT) until everything kept has been written.
//
// Kept writes belong to the database they were meant for: another user's database opened
// meanwhile drops them. They live as long as the library: with one exception, what is kept is
// gone at the end of the program. The exception is the fact that a fax's upload was written: it
// is named in the user's reserve file (CUploadReserve) while it is kept, and the next log-on
// clears that fax's upload flag (kept again should the disk still refuse), so that no fax goes up
// twice, also across an exit.
#include "Records.h"

#include <vector>

class CKeptWrites
{
public:
    static constexpr unsigned int RETRY_MS = 1000;

    // CDBFaxRec::ModiFaxRec, kept when refused; true when stored now. A record kept already is
    // replaced by this later state.
    static bool SaveFaxRec(const Record_s& record);
    // SaveFaxRec of a record whose upload the server has (its upload flag cleared): kept when
    // refused, and named in the reserve file until the database takes it.
    static bool SaveUploaded(const Record_s& record);
    // A new record the server's answer makes (it gets its RecID), then the folder count and the
    // insert-record callback; kept when refused and added, shown then, once the database takes it.
    static bool AddFaxRec(Record_s& record);
    // CDBFaxRec::DelFaxRec, kept when refused; true when deleted now.
    static bool DeleteFaxRec(int recId);
    // The fax record as the last write left it: the kept one, else the stored one. False when
    // neither holds it (a kept deletion included).
    static bool ReadFaxRec(int recId, Record_s& record);
    // The first fax record of the folder with the server id, as the last write left it.
    static bool FindFaxRec(int folderId, int faxId, Record_s& record);

    // The user's row replaced, or added when there is none and add is true; kept when refused.
    static bool SaveLocalUser(const UserInfo_s& user, bool add);

    // Opens the reserve file of the open database for the logged-on user, giving it its blocks,
    // and clears the upload flags of the records an earlier run named there. True when it is
    // open; false (said in the log) when there was no room for it: nothing may go up then.
    static bool OpenReserve();

    // Writes what is kept; true when nothing is kept any more.
    static bool Flush();
    static bool IsEmpty();

    // What is kept, for telling: each fax record as it was to be written (a deletion as its row
    // stands, a new record as it was to be added), and whether a user's row is among it.
    static std::vector<Record_s> KeptFaxes();
    static bool KeepsUserRow();

    // The end of the library: one last try, then what is still kept is said in the log and let go;
    // the reserve file keeps naming the uploads among it.
    static void ShutDown();
};
