#include "ComposeRecordStore.h"

#include "CDBFaxRec.h"
#include "CFaxManager.h"
#include "CommonFiles.h"
#include "DatabaseRefusal.h"

#include <QFile>

namespace {

// A sent draft the database kept, with the reason.
constexpr unsigned int IDS_DRAFT_KEPT = 40520;

// The stored file of a record that is gone or names another file now.
void RemoveStoredFile(const QString& old, const QString& current)
{
    if (!old.isEmpty() && !(IsPathExist(current) && IsSameFile(old, current)))
        QFile::remove(old);
}

} // namespace

bool AddComposedRecord(Record_s& record)
{
    if (CDBFaxRec::AddFaxRec(record) <= 0)
        return false;
    CFaxManager::UpdateTreeNum(record.FolderID);
    CFaxManager::InsertRec(&record);
    return true;
}

bool ReplaceDraft(Record_s& record, const Record_s& loaded, const QString& oldFile)
{
    Record_s saved;
    if (CDBFaxRec::ChangeFields(loaded.RecID, FaxRecChange::Between(loaded, record), saved) != CDBFaxRec::FIELDS_STORED)
        return false;
    record = saved;
    CFaxManager::UpdateRec(&record);
    RemoveStoredFile(oldFile, record.StorePath);
    return true;
}

void RemoveSentDraft(QWidget* owner, const Record_s& draft)
{
    // The fax went all the same; the draft stays listed as stored, with its file, and the user
    // knows why it is still there.
    if (!CDBFaxRec::DelFaxRec(draft.RecID)) {
        WarnDatabaseRefusal(owner, IDS_DRAFT_KEPT);
        return;
    }
    CFaxManager::UpdateTreeNum(draft.FolderID);
    CFaxManager::ListRemoveRec(&draft);
    RemoveStoredFile(draft.StorePath, QString());
}
