#include "FaxRecordMoves.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CLinkwork.h"
#include "CParlance.h"
#include "Linkwork.h"

int FolderOr(int folderId, int fallback)
{
    FolderInf_s folder;
    return CDBFolder::GetFolder(folderId, folder) ? folder.FolderID : fallback;
}

void RefileRecord(Record_s& record, int folderId, const QString& status, bool markUnread)
{
    CLinkwork::ListRemoveRec(record);
    const int oldFolder = record.FolderID;
    if (markUnread)
        record.SubType &= ~1;
    record.FolderID = FolderOr(folderId, 0);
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

void NotifyFaxEvent(int code, int recId, int faxId, const QString& numbers, const Record_s& record,
                    const QString& sendTime)
{
    if (!CLinkwork::HasMsgCallback())
        return;
    FaxNotify_s notice{};
    notice.RecID = recId;
    notice.FaxID = faxId;
    CLinkwork::CopyNotifyText(notice.TradeID, CDBFaxRec::RecIDToTrade(static_cast<unsigned int>(recId)));
    CLinkwork::CopyNotifyText(notice.Numbers, numbers);
    CLinkwork::CopyNotifyText(notice.Title, record.Title);
    notice.SendCh = record.SendCh;
    notice.SendOnTime = record.SendOnTime ? 1 : 0;
    CLinkwork::CopyNotifyText(notice.SendTime, sendTime);
    CLinkwork::NotifyMsg(code, &notice);
}
