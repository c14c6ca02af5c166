#pragma once
// The records a compose window writes: a sent fax or a new draft added, a draft saved again in
// place, and the draft a send replaces removed. Each keeps the fax list and the folder counts in
// step and leaves no stored file without a record.
#include "Records.h"

class QWidget;

// Adds the record (its RecID set) and shows it in its folder; false when it was not stored.
bool AddComposedRecord(Record_s& record);
// Saves the draft again: what the record changes of the draft as the window loaded it (loaded),
// over its row as it stands (a move or a mark made meanwhile stays); record becomes the row as
// stored. The draft's stored file (oldFile) goes once the row names another. False when it was not
// stored (the draft stays as it was) or is gone.
bool ReplaceDraft(Record_s& record, const Record_s& loaded, const QString& oldFile);
// Removes a draft that was sent: its row, its entry in the list and its stored file. A draft the
// database keeps stays whole, and owner tells the user why.
void RemoveSentDraft(QWidget* owner, const Record_s& draft);
