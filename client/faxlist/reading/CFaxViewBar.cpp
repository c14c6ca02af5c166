/*
 * Shows one received record in the reading window: its details, its pages in the preview frame and
 * its approval history, and runs the window's commands on it. SetRecord keeps a copy of the
 * record, and the commands work from that copy, except that marking as read or unread goes back to
 * the stored record. HasCommand tells which commands belong here, IsCommandEnabled whether one can
 * run now, and OnCommand checks the latter again before it calls the handler. Reply and forward
 * build a fresh record and pass it to the compose window through HandToCompose.
 */
#include "CFaxViewBar.h"

#include "CAuditListCtrl.h"
#include "CDBAudit.h"
#include "CDBFaxRec.h"
#include "CFaxListCommands.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CommonFiles.h"
#include "CServer.h"
#include "CToviFaxCView.h"
#include "DialogBuilder.h"
#include "FaxComposeServices.h"
#include "FaxFolderHost.h"
#include "Linkwork.h"
#include "SystemFolders.h"
#include "UiString.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr unsigned int IDS_REPLY_PREFIX = 1944;
constexpr unsigned int IDS_PAGES_NOT_STORED = 40412;

// The history reaches to the pane's right edge, so that its dates and remarks have the room the
// pane has instead of leaving it empty.
constexpr int kHistoryRightMargin = 10;

} // namespace

const DialogTemplate& CFaxViewBar::Template()
{
    // Labels of the right column use kValue instead of kLabel, so their text starts at the
    // column's left edge. The history and its label start hidden, and FillHistory shows them when
    // the fax has steps.
    static const DialogTemplate tmpl{
        IDD, 569, 100, 0, "MS Sans Serif", 8,
        {
            {IDC_LABEL_SENDER, DlgKind::Edit, 2037, 9, 5, 50, 8, kLabel},
            {IDC_SENDER, DlgKind::Edit, 0, 63, 5, 292, 12, kValue},
            {IDC_LABEL_TARGET, DlgKind::Edit, 2038, 9, 18, 50, 8, kLabel},
            {IDC_TARGET, DlgKind::Edit, 0, 63, 18, 292, 12, kValue},
            {IDC_LABEL_CC, DlgKind::Edit, 2039, 9, 31, 50, 8, kLabel},
            {IDC_CC, DlgKind::Edit, 0, 63, 31, 292, 12, kValue},
            {IDC_LABEL_TITLE, DlgKind::Edit, 2035, 9, 44, 50, 8, kLabel},
            {IDC_TITLE, DlgKind::Edit, 0, 63, 44, 292, 12, kValue},
            {IDC_LABEL_REMARK, DlgKind::Edit, 2036, 9, 57, 50, 8, kLabel},
            {IDC_REMARK, DlgKind::Edit, 0, 63, 57, 292, 12, kValue},
            {IDC_LABEL_AUDIT, DlgKind::Edit, 2040, 9, 70, 50, 8, kLabel},
            {IDC_AUDIT, DlgKind::Edit, 0, 63, 70, 292, 12, kValue},
            {IDC_LABEL_BADGE, DlgKind::Edit, 2041, 9, 85, 50, 8, kLabel},
            {IDC_BADGE, DlgKind::Edit, 0, 63, 85, 292, 12, kValue},
            {IDC_LABEL_SENDTIME, DlgKind::Edit, 2042, 381, 2, 70, 8, kValue},
            {IDC_SENDTIME, DlgKind::Edit, 0, 451, 2, 107, 12, kValue},
            {IDC_LABEL_CHECKTIME, DlgKind::Edit, 2044, 381, 15, 70, 8, kValue},
            {IDC_CHECKTIME, DlgKind::Edit, 0, 451, 15, 107, 12, kValue},
            {IDC_LABEL_HISTORY, DlgKind::Edit, 2043, 381, 29, 70, 8, kValue | DlgStyle::Hidden},
            {IDC_HISTORY, DlgKind::Custom, 0, 381, 39, 183, 61, DlgStyle::Hidden, nullptr, CreateAuditList},
        }};
    return tmpl;
}

// The history stands in the right column; the labels and values take the focus only when clicked.
CFaxViewBar::CFaxViewBar(CFaxPreviewFrame* previewFrame, QWidget* parent)
    : CFaxDetailsPane(Template(),
                      {{},
                       {IDC_LABEL_SENDTIME, IDC_LABEL_CHECKTIME, IDC_LABEL_HISTORY, IDC_HISTORY},
                       {IDC_SENDTIME, IDC_CHECKTIME},
                       Qt::ClickFocus},
                      parent)
    , m_pPreviewFrame(previewFrame)
{
}

// Can be called again for another record: the notice is cleared first, so that one from the
// previous record does not linger.
void CFaxViewBar::SetRecord(const Record_s& rec)
{
    m_recFax = rec;
    m_strPagesNotice.clear();
    ShowDetails(rec);
    // The reading window never approves: the viewer's approval command stays off.
    if ((rec.SubType & SUBTYPE_PAGES_NOT_STORED) != 0)
        m_strPagesNotice = LoadUiString(IDS_PAGES_NOT_STORED);
    else if (m_pPreviewFrame && IsPathExist(rec.StorePath) && !m_pPreviewFrame->OpenFax(rec.StorePath, rec.FaxID, true)
             && m_pPreviewFrame->GetPreview()->NoRoom())
        m_strPagesNotice = NoRoomToShowText();
    FillHistory();
}

void CFaxViewBar::FillHistory()
{
    if (!m_pAuditList)
        return;
    // The steps are read here only to decide whether the history is shown. LoadHistory reads them
    // again for the rows and is called even when there are none, because it also clears the rows
    // of the previous fax.
    std::vector<Audit_s> steps;
    CDBAudit::GetAudit(m_recFax.FaxID, steps);
    const bool bShow = !steps.empty();
    DialogBuilder::Item(this, IDC_LABEL_HISTORY)->setVisible(bShow);
    m_pAuditList->setVisible(bShow);
    m_pAuditList->LoadHistory(m_recFax.FaxID);
}

// Tells only whether the command belongs to this pane; whether it can run at the moment is left to
// IsCommandEnabled.
bool CFaxViewBar::HasCommand(int nID)
{
    switch (nID) {
    case ID_FAX_REPLY:
    case ID_FAX_FORWARD:
    case ID_FAX_BLOCKNUMBER:
    case ID_FAX_MARKREAD:
    case ID_FAX_MARKUNREAD:
    case ID_FAX_PRINT:
        return true;
    default:
        return false;
    }
}

bool CFaxViewBar::IsPrintEnabled(int nPageCount, bool bMayPrint, int folderId)
{
    // The print permission counts only in the fax hall: three pages without permission can be
    // printed from any other folder but not from there. With no pages nothing can be printed,
    // permission or not.
    return nPageCount > 0 && (bMayPrint || folderId != SystemFolder::FaxHall);
}

bool CFaxViewBar::IsBlockNumberEnabled(const QString& sendNum, bool bConnected)
{
    // The blocked-sender lookup comes last, so it is made only for a record with a number while
    // the client is connected.
    return !sendNum.isEmpty() && bConnected && !CFaxListCommands::IsSenderBlocked(sendNum);
}

bool CFaxViewBar::IsCommandEnabled(int nID) const
{
    switch (nID) {
    case ID_FAX_REPLY:
    case ID_FAX_FORWARD:
        // Both commands end in the compose window, so they are off while that entry is empty.
        return bool(GetFaxComposeServices().openFaxNewFrame);
    case ID_FAX_BLOCKNUMBER:
        return IsBlockNumberEnabled(m_recFax.SendNum, IsConnected() != 0);
    case ID_FAX_MARKREAD:
    case ID_FAX_MARKUNREAD:
        return true;
    case ID_FAX_PRINT: {
        const CFaxPreview* preview = m_pPreviewFrame ? m_pPreviewFrame->GetPreview() : nullptr;
        // The page count is the preview's and not the record's, so printing depends on what the
        // preview has loaded.
        return preview && IsPrintEnabled(preview->m_nPageCount, CServer::Permission.EnablePrintFax(), m_recFax.FolderID);
    }
    default:
        return false;
    }
}

bool CFaxViewBar::OnCommand(int nID)
{
    // Checked again here, so a command that reaches the pane while disabled does nothing. A true
    // result means that the handler was called, not that it finished its work: OnForward may stop
    // early.
    if (!IsCommandEnabled(nID))
        return false;
    switch (nID) {
    case ID_FAX_REPLY:
        OnReply();
        break;
    case ID_FAX_FORWARD:
        OnForward();
        break;
    case ID_FAX_BLOCKNUMBER:
        OnBlockNumber();
        break;
    case ID_FAX_MARKREAD:
        OnMarkRead();
        break;
    case ID_FAX_MARKUNREAD:
        OnMarkUnread();
        break;
    case ID_FAX_PRINT:
        OnPrint();
        break;
    default:
        return false;
    }
    return true;
}

// Starts from an empty record, so only the fields set here carry over. The sender becomes the
// recipient, and prefix, colon and title are joined without a space: prefix P and title Offer give
// "P:Offer".
Record_s CFaxViewBar::MakeReplyRecord(const Record_s& rec)
{
    Record_s reply;
    reply.TargetNum = rec.SendNum;
    reply.StorePath = rec.StorePath;
    reply.Title = LoadUiString(IDS_REPLY_PREFIX) + QLatin1Char(':') + rec.Title;
    reply.Remark = rec.Remark;
    return reply;
}

// Unlike a reply it names no recipient, and the title stays as it was.
Record_s CFaxViewBar::MakeForwardRecord(const Record_s& rec)
{
    Record_s forward;
    forward.Title = rec.Title;
    forward.StorePath = rec.StorePath;
    forward.Remark = rec.Remark;
    return forward;
}

void CFaxViewBar::HandToCompose(const Record_s& rec)
{
    const FaxComposeServices& compose = GetFaxComposeServices();
    // Calling an empty std::function throws, so this holds even for a caller that did not go
    // through IsCommandEnabled. The window then stays open.
    if (!compose.openFaxNewFrame)
        return;
    // The new window's preview carries the compose toolbar, whatever window was made before.
    g_bComposePreview = true;
    compose.openFaxNewFrame(rec, false);
    // The reading window has done its part; it closes once this command has returned.
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

void CFaxViewBar::OnReply()
{
    HandToCompose(MakeReplyRecord(m_recFax));
}

void CFaxViewBar::OnForward()
{
    // When this test fails nothing is handed over and the reading window stays open. A reply has
    // no such condition.
    if (!CFaxListCommands::HasPagesToForward(this, m_recFax))
        return;
    HandToCompose(MakeForwardRecord(m_recFax));
}

void CFaxViewBar::OnBlockNumber()
{
    CFaxListCommands::BlockSenderNumber(this, m_recFax.SendNum);
}

void CFaxViewBar::OnMarkRead()
{
    MarkStoredRecord(true);
}

void CFaxViewBar::OnMarkUnread()
{
    MarkStoredRecord(false);
}

// The pane's copy dates from when the window opened; the list may have moved or deleted the fax
// since. The record is read again and only its read bit changes, so nothing newer is undone; a fax
// gone from the database is not written back.
void CFaxViewBar::MarkStoredRecord(bool bRead)
{
    Record_s rec;
    if (!CDBFaxRec::GetFaxRecByRecID(rec, m_recFax.RecID))
        return;
    CFaxListCommands::MarkRecord(rec, bRead);
    // The pane's copy takes over the whole field from the record just read, so its other bits are
    // brought up to date along with the read bit.
    m_recFax.SubType = rec.SubType;
}

void CFaxViewBar::OnPrint()
{
    // The main list view prints it, asking for the printer first.
    if (const CFaxPreview* preview = m_pPreviewFrame ? m_pPreviewFrame->GetPreview() : nullptr)
        PostPrintFaxFile(preview->GetFilePath(), false);
}

void CFaxViewBar::resizeEvent(QResizeEvent* event)
{
    // The base class has to go first: it moves the history to the middle of the pane, and the
    // width below is worked out from that left edge.
    CFaxDetailsPane::resizeEvent(event);
    if (m_pAuditList) {
        QRect rc = m_pAuditList->geometry();
        // With a pane 800 wide the list runs from pixel 400 to 789, leaving the margin of 10. In a
        // narrow pane the list keeps its minimum width, even if it then reaches past the margin.
        rc.setRight(std::max(rc.left() + m_pAuditList->minimumWidth(), event->size().width() - kHistoryRightMargin) - 1);
        m_pAuditList->setGeometry(rc);
    }
}
