#pragma once
// What every handler that moves a fax record shares: refiling it into another folder with the
// client's list and folder tree kept in step, and the status texts of the main window.
#include "Records.h"

#include <QString>

// The id of the system folder from the folder table; fallback when its row is missing.
int FolderOr(int folderId, int fallback);

// Moves the stored record into the system folder folderId (folder id 0 when that folder's row is
// missing) with the new state, and saves it: once the table is written, the remove-record callback
// with the record as it was, the folder counts of the old and the new folder, then the
// insert-record callback. markUnread clears the read flag (bit 0 of SubType). A save the database
// refuses is kept (CKeptWrites) and made later, the list following it then.
void RefileRecord(Record_s& record, int folderId, const QString& status, bool markUnread);

// Shows the library text of textId as a status text of the main window (0x868), when one is
// registered.
void ShowStatusText(unsigned int textId);
// The same for a text made by the caller; false when no main window is registered.
bool ShowStatusText(const QString& text);

// Tells a registered message callback of a fax event (codes 1 to 8) with a FaxNotify_s: the
// record and fax ids, the trade id of the record id, the numbers, and the subject, channel and
// timing of the record.
void NotifyFaxEvent(int code, int recId, int faxId, const QString& numbers, const Record_s& record,
                    const QString& sendTime);
