#include "ComposeRecordStore.h"

#include "CDBFaxRec.h"
#include "CFaxManager.h"
#include "CommonFiles.h"

#include <QFile>

namespace {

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

bool ReplaceDraft(Record_s& record, const Record_s& draft)
{
    record.RecID = draft.RecID;
    if (!CDBFaxRec::ModiFaxRec(record))
        return false;
    CFaxManager::UpdateRec(&record);
    RemoveStoredFile(draft.StorePath, record.StorePath);
    return true;
}

void RemoveSentDraft(const Record_s& draft)
{
    if (!CDBFaxRec::DelFaxRec(draft.RecID))
        return;
    CFaxManager::UpdateTreeNum(draft.FolderID);
    CFaxManager::ListRemoveRec(&draft);
    RemoveStoredFile(draft.StorePath, QString());
}
