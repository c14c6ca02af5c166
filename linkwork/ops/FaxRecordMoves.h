#pragma once
// What every handler that moves a fax record shares: refiling it into another folder with the
// client's list and folder tree kept in step, and the status texts of the main window.
#include "FaxRecChange.h"
#include "Records.h"

#include <QString>

// The id of the system folder from the folder table; fallback when its row is missing.
int FolderOr(int folderId, int fallback);

// Moves the record (as read) into the system folder folderId (folder id 0 when that folder's row is
// missing) with the new state, together with the other changes of the same answer (also), and
// saves that change: the remove-record callback with the record as it was, the folder counts of
// the old and the new folder, then the insert-record callback with the record as it is now.
// markUnread clears the read flag (bit 0 of SubType). A change the database refuses is kept
// (CKeptWrites) and read into every row meanwhile, so the list shows it at once; a record that is
// no longer there is not shown.
void RefileRecord(Record_s& record, int folderId, const QString& status, bool markUnread,
                  FaxRecChange also = FaxRecChange());

// Shows the library text of textId as a status text of the main window (0x868), when one is
// registered.
void ShowStatusText(unsigned int textId);
// The same for a text made by the caller; false when no main window is registered.
bool ShowStatusText(const QString& text);
// A text the user must not miss: shown now, or by the main window registered next for the same
// database (what the log-on itself finds is found before there is one).
void TellStatusText(const QString& text);
// The texts waiting for a main window, shown by the one registered now.
void TellWaitingStatusTexts();

// Tells a registered message callback of a fax event (codes 1 to 8) with a FaxNotify_s: the
// record and fax ids, the trade id of the record id, the numbers, and the subject, channel and
// timing of the record.
void NotifyFaxEvent(int code, int recId, int faxId, const QString& numbers, const Record_s& record,
                    const QString& sendTime);
