#include "FaxRecordMoves.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CLinkwork.h"
#include "CParlance.h"
#include "Linkwork.h"

void RefileRecord(Record_s& record, int folderId, const QString& status, bool markUnread)
{
    CLinkwork::ListRemoveRec(record);
    FolderInf_s folder;
    const bool exists = CDBFolder::GetFolder(folderId, folder);
    const int oldFolder = record.FolderID;
    if (markUnread)
        record.SubType &= ~1;
    record.FolderID = exists ? folder.FolderID : 0;
    record.Status = status;
    CDBFaxRec::ModiFaxRec(record);
    CLinkwork::UpdateTreeNum(oldFolder);
    CLinkwork::UpdateTreeNum(record.FolderID);
    CLinkwork::InsertRec(record);
}

void ShowStatusText(unsigned int textId)
{
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!IsWindow(mainWnd))
        return;
    const QString text = CParlance::GetResString(textId);
    SendMessage(mainWnd, WM_LW_STATUSTEXT, reinterpret_cast<WParam>(&text), 0);
}
