#pragma once
// The records a compose window writes: a sent fax or a new draft added, a draft saved again in
// place, and the draft a send replaces removed. Each keeps the fax list and the folder counts in
// step and leaves no stored file without a record.
#include "Records.h"

class QWidget;

// Adds the record (its RecID set) and shows it in its folder; false when it was not stored.
bool AddComposedRecord(Record_s& record);
// Writes the record over the draft it saves again; the draft's stored file goes once the record
// names another. False when it was not stored (the draft stays as it was).
bool ReplaceDraft(Record_s& record, const Record_s& draft);
// Removes a draft that was sent: its row, its entry in the list and its stored file. A draft the
// database keeps stays whole, and owner tells the user why.
void RemoveSentDraft(QWidget* owner, const Record_s& draft);
