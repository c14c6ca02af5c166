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
// meanwhile drops them. They live as long as the process.
#include "Records.h"

class CKeptWrites
{
public:
    static constexpr unsigned int RETRY_MS = 1000;

    // CDBFaxRec::ModiFaxRec, kept when refused; true when stored now. A record kept already is
    // replaced by this later state.
    static bool SaveFaxRec(const Record_s& record);
    // CDBFaxRec::DelFaxRec, kept when refused; true when deleted now.
    static bool DeleteFaxRec(int recId);
    // The fax record as the last write left it: the kept one, else the stored one. False when
    // neither holds it (a kept deletion included).
    static bool ReadFaxRec(int recId, Record_s& record);

    // The user's row replaced, or added when there is none and add is true; kept when refused.
    static bool SaveLocalUser(const UserInfo_s& user, bool add);

    // Writes what is kept; true when nothing is kept any more.
    static bool Flush();
    static bool IsEmpty();
};
