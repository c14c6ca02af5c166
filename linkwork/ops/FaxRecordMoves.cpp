/*
 * Changes a fax record in the database first and only then in the list and folder tree, so the
 * window does not show a move whose row is gone. Status texts go straight to the main window.
 * Those that find none wait in a list bound to one database path, which TellWaitingStatusTexts
 * empties once a window is registered.
 */
#include "FaxRecordMoves.h"

#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "CParlance.h"
#include "Linkwork.h"

#include <utility>
#include <vector>

int FolderOr(int folderId, int fallback)
{
    FolderInf_s folder;
    return CDBFolder::GetFolder(folderId, folder) ? folder.FolderID : fallback;
}

void RefileRecord(Record_s& record, int folderId, const QString& status, bool markUnread, FaxRecChange also)
{
    // Taken before ApplyTo overwrites the folder: the list removal and the old folder's count need
    // the record as it was.
    const Record_s was = record;
    also.Set(&Record_s::FolderID, FolderOr(folderId, 0)).Set(&Record_s::Status, status);
    if (markUnread)
        also.ClearSubTypeBits(1);
    // The same change set goes to the caller's record and to the row, so both agree. The caller's
    // record stays changed even when the row is gone.
    also.ApplyTo(record);
    // What the server did is never dropped: a refused move is kept, made later, and read into the
    // record's row meanwhile.
    if (CKeptWrites::ChangeFaxRec(record.RecID, also) == CDBFaxRec::CHANGE_NO_RECORD)
        return;
    CLinkwork::ListRemoveRec(was);
    CLinkwork::UpdateTreeNum(was.FolderID);
    CLinkwork::UpdateTreeNum(record.FolderID);
    CLinkwork::InsertRec(record);
}

void ShowStatusText(unsigned int textId)
{
    ShowStatusText(CParlance::GetResString(textId));
}

bool ShowStatusText(const QString& text)
{
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!IsWindow(mainWnd))
        return false;
    // SendMessage returns only after the window has handled the text, so passing the address of
    // the caller's string holds; a posted message could outlive it.
    SendMessage(mainWnd, WM_LW_STATUSTEXT, reinterpret_cast<WParam>(&text), 0);
    return true;
}

namespace {

std::vector<QString> g_waitingTexts;
// The database they are about: another one opened meanwhile is told nothing of them.
QString g_waitingTextsDatabase;

} // namespace

void TellStatusText(const QString& text)
{
    if (ShowStatusText(text))
        return;
    // Texts of another database go before the new one is added, so the list holds texts of one
    // path at a time.
    if (g_waitingTextsDatabase != CClientDBManager::m_strDBPath)
        g_waitingTexts.clear();
    g_waitingTextsDatabase = CClientDBManager::m_strDBPath;
    g_waitingTexts.push_back(text);
}

void TellWaitingStatusTexts()
{
    if (!IsWindow(CLinkwork::MainWnd()) || g_waitingTexts.empty())
        return;
    // Emptied before the first text is shown: handling one may add another, which must neither
    // disturb this loop nor be lost.
    const std::vector<QString> waiting = std::exchange(g_waitingTexts, {});
    if (g_waitingTextsDatabase != CClientDBManager::m_strDBPath)
        return;
    for (const QString& text : waiting)
        ShowStatusText(text);
}

void NotifyFaxEvent(int code, int recId, int faxId, const QString& numbers, const Record_s& record,
                    const QString& sendTime)
{
    if (!CLinkwork::HasMsgCallback())
        return;
    // A local of this call, zeroed first: the pointer handed on is good only until this function
    // returns.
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
