#include "CFaxListCommands.h"

#include "AppMessageBox.h"
#include "CChangeRun.h"
#include "CDBBlack.h"
#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CFaxListModel.h"
#include "CFaxManager.h"
#include "CFaxPageTool.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CommonText.h"
#include "COPBlackList.h"
#include "COPChgTitle.h"
#include "COPDelete.h"
#include "COPFaxCancel.h"
#include "COutbox.h"
#include "COPHallCopy.h"
#include "COPHallCut.h"
#include "COPHallUpdate.h"
#include "CServer.h"
#include "CToviFaxCView.h"
#include "DatabaseRefusal.h"
#include "FaxComposeServices.h"
#include "FaxFolderHost.h"
#include "FaxListWindows.h"
#include "FaxMail.h"
#include "Linkwork.h"
#include "NotConnected.h"
#include "ShellCipher.h"
#include "StoredCipher.h"
#include "SystemFolders.h"
#include "TableChecks.h"
#include "UiString.h"

#include <QFile>

namespace {

constexpr unsigned int kCaption = 1647;
// The order numbers that cannot be file names, one a line.
constexpr unsigned int kUnsafeOrderNumbers = 40380;
// The orders of rows that gave no file (not found, not deciphered, or no page chosen), one a line.
constexpr unsigned int kOrdersWithoutPages = 40381;
// A fax without pages cannot be forwarded.
constexpr unsigned int kNothingToForward = 40504;
// A fax whose upload is in flight cannot be cancelled here: the server may be taking it.
constexpr unsigned int kCancelWhileUploading = 40515;
constexpr unsigned int kWarning = MB_OK | MB_ICONWARNING;
constexpr unsigned int kQuestion = MB_YESNO | MB_ICONQUESTION;

bool Connected()
{
    return IsConnected() == 1;
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

// The clipboard, the image editor and mail work on the faxes of the user's own folders: not in the
// fax hall, the outbox or the approval flow (whose faxes the server keeps), nor on voice messages.
bool InOwnFaxFolder(const FaxListCommandState& s)
{
    return !SystemFolder::IsServerBranch(s.topFolder) && s.selectedFolder != SystemFolder::VoiceMessages;
}

// A fax of the outbox that can never go: its upload is not waiting and the server gave it no id
// (the server has it not, or it cannot be asked about it). The user may delete it and cancel it.
bool NeverGoes(const Record_s& rec)
{
    return rec.RecType == 1 && (rec.SubType & COutbox::UPLOAD_FLAG) == 0 && rec.FaxID == 0;
}

// The block list holds numbers without their extension.
QString SenderNumber(const QString& sendNum)
{
    QString number, extension;
    SplitColonPair(sendNum, number, extension);
    return number;
}

void RemoveFiles(const QStringList& files)
{
    for (const QString& file : files)
        QFile::remove(file);
}

// Mails the files; when the mail program cannot take them they are removed.
void MailFiles(QWidget* owner, const QStringList& files)
{
    if (!files.isEmpty() && !SendFaxMailAsync(owner, files, QString(), [files] { RemoveFiles(files); }))
        RemoveFiles(files);
}

// Takes the record's row out of the main list. The callers recount its folder once the record has
// changed: removing it through CFaxManager::ListRemoveRec would count that folder once more.
void RemoveListRow(const Record_s& rec)
{
    if (CToviFaxCView* view = GetMainListView())
        view->RemoveRecordRow(rec);
}

// Refiles the record into folder: the user's move of it, over its row as it stands (what the server
// stored since it was read stays); only once the database has taken the change does its row leave
// the list, the record come back where its folder is shown, and both folders get recounted.
// notePrevious keeps the folder it was seen in for a later restore. False, with the record and
// the list as they were, when the database refused the change; a record gone meanwhile only
// leaves the list.
bool MoveRecord(Record_s& rec, int folder, bool notePrevious, FaxRecChange move = FaxRecChange())
{
    move.Set(&Record_s::FolderID, folder);
    if (notePrevious)
        move.Set(&Record_s::LastFolderID, rec.FolderID);
    Record_s moved;
    const CDBFaxRec::FieldsResult result = CDBFaxRec::ChangeFields(rec.RecID, move, moved);
    if (result == CDBFaxRec::FIELDS_REFUSED)
        return false;
    RemoveListRow(rec);
    CFaxManager::UpdateTreeNum(rec.FolderID);
    if (result == CDBFaxRec::FIELDS_NO_RECORD)
        return true;
    rec = moved;
    CFaxManager::UpdateTreeNum(folder);
    CFaxManager::InsertRec(&rec);
    return true;
}

// Adds the record again as a new record in folder (a second record of the same stored file) and
// recounts that folder; false when the database refused it.
bool AddCopy(Record_s& rec, int folder)
{
    rec.FolderID = folder;
    if (CDBFaxRec::AddFaxRec(rec) < 0)
        return false;
    CFaxManager::UpdateTreeNum(folder);
    return true;
}

} // namespace

CFaxListCommands::CFaxListCommands(CToviFaxCView& view) : m_view(view) {}

const QList<int>& CFaxListCommands::CommandIds()
{
    static const QList<int> ids = {
        ID_EDIT_SELECTALL, ID_EDIT_CUT,        ID_EDIT_COPY,      ID_EDIT_PASTE,       ID_FAX_DELETE,
        ID_FAX_RESTORE,    ID_FAX_COPYTOFOLDER, ID_FAX_MOVETOFOLDER, ID_FAX_MARKREAD,  ID_FAX_MARKUNREAD,
        ID_FAX_CHANGETITLE, ID_FAX_FORWARD,    ID_FAX_RESEND,     ID_FAX_APPROVE,      ID_FAX_CANCELSEND,
        ID_FAX_BLOCKSENDER, ID_HALL_COPYTOSELF, ID_HALL_CUTTOSELF, ID_FAX_EDIT,        ID_FAX_TOMAIL,
        ID_FAX_BATCH,      ID_FAX_SEARCH,
    };
    return ids;
}

bool CFaxListCommands::IsEnabled(int id, const FaxListCommandState& s)
{
    const bool rows = s.selectedRows > 0;
    const bool one = s.selectedRows == 1;
    const int top = s.topFolder;
    const bool current = one && s.firstIsCurrent;
    switch (id) {
    case ID_EDIT_SELECTALL:
        return true;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        return rows && InOwnFaxFolder(s);
    case ID_EDIT_PASTE:
        return s.clipboardFilled && InOwnFaxFolder(s);
    case ID_FAX_DELETE:
        // In the outbox only a fax that can never go: the others are the server's or going to it.
        return rows && top != SystemFolder::FaxHall && (top != SystemFolder::Outbox || (current && NeverGoes(s.current)))
            && !IsOneOf(s.selectedFolder, {SystemFolder::WaitingForYourApproval, SystemFolder::PendingApproval});
    case ID_FAX_RESTORE:
        return rows && top == SystemFolder::Deleted;
    case ID_FAX_COPYTOFOLDER:
    case ID_FAX_MOVETOFOLDER:
        // As the folder's own move and copy: the faxes the server keeps stay where it put them.
        return s.folderPicker && rows && !SystemFolder::IsServerBranch(top);
    case ID_FAX_MARKREAD:
    case ID_FAX_MARKUNREAD:
        return rows;
    case ID_FAX_CHANGETITLE:
        return s.subjectDialog && s.connected && one && !IsOneOf(top, {SystemFolder::ApprovalFlow, SystemFolder::Outbox});
    case ID_FAX_FORWARD:
        return s.composeWindow && one && !IsOneOf(top, {SystemFolder::ApprovalFlow, SystemFolder::Outbox});
    case ID_FAX_RESEND:
        return s.composeWindow && current && CodeToType(s.current.Status) == 14 && s.current.FolderID == SystemFolder::Failure;
    case ID_FAX_APPROVE:
        return s.approvalWindow && current && s.current.RecType == 2 && (s.current.SubType & 2) == 0 && s.connected;
    case ID_FAX_CANCELSEND:
        // One without the server's id is cancelled here, also offline.
        return current && s.current.RecType == 1 && IsOneOf(CodeToType(s.current.Status), {0, 8})
            && (s.connected || s.current.FaxID == 0);
    case ID_FAX_BLOCKSENDER:
        return current && !s.current.SendNum.isEmpty() && !s.senderBlocked && s.connected;
    case ID_HALL_COPYTOSELF:
    case ID_HALL_CUTTOSELF:
        return s.connected && rows;
    case ID_FAX_EDIT:
        return s.imageEditor && s.mainFrame && InOwnFaxFolder(s) && !s.previewAudio && one;
    case ID_FAX_TOMAIL:
        return s.mainFrame && InOwnFaxFolder(s) && rows;
    case ID_FAX_BATCH:
        return s.batchDialog;
    case ID_FAX_SEARCH:
        return s.searchDialog && s.mainFrame;
    default:
        return false;
    }
}

FaxListCommandState CFaxListCommands::State() const
{
    FaxListCommandState s;
    const FaxFolderHost* host = GetFaxFolderHost();
    s.mainFrame = host != nullptr;
    const CToviFaxCView::SelectionSummary& selection = m_view.Selection();
    s.selectedRows = selection.rows;
    s.current = m_view.CurrentRecord();
    s.firstIsCurrent = selection.rows > 0 && selection.firstRecId == s.current.RecID;
    if (host) {
        s.selectedFolder = host->GetSelectedFolderID();
        s.topFolder = HostTopFolderOf(s.selectedFolder);
        s.previewAudio = host->PreviewShowsAudio();
    }
    s.clipboardFilled = !m_arrClipRecIDs.isEmpty();
    s.connected = Connected();
    // Reading the block list costs a query: only when the rule gets that far, and once for a number
    // until the block list changes.
    if (s.firstIsCurrent && s.selectedRows == 1 && !s.current.SendNum.isEmpty()) {
        const quint64 changes = CDBBlack::ChangeCount();
        if (!m_blocked.known || m_blocked.sendNum != s.current.SendNum || m_blocked.changes != changes)
            m_blocked = {true, s.current.SendNum, changes, IsSenderBlocked(s.current.SendNum)};
        s.senderBlocked = m_blocked.blocked;
    }
    const FaxListWindows& windows = GetFaxListWindows();
    s.folderPicker = bool(windows.selectFolder);
    s.subjectDialog = bool(windows.askSubject);
    s.composeWindow = bool(GetFaxComposeServices().openFaxNewFrame);
    s.approvalWindow = bool(windows.openApproval);
    // The batch list hands its faxes to a new fax: both must exist.
    s.batchDialog = windows.askBatch && windows.newFaxWithFiles;
    s.searchDialog = bool(windows.searchFax);
    s.imageEditor = bool(windows.startImageEditor);
    return s;
}

void CFaxListCommands::Run(int id)
{
    switch (id) {
    case ID_EDIT_SELECTALL: OnSelectAll(); break;
    case ID_EDIT_CUT: OnEditCut(); break;
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_PASTE: OnEditPaste(); break;
    case ID_FAX_DELETE: OnDelete(); break;
    case ID_FAX_RESTORE: OnRestore(); break;
    case ID_FAX_COPYTOFOLDER: OnCopyToFolder(); break;
    case ID_FAX_MOVETOFOLDER: OnMoveToFolder(); break;
    case ID_FAX_MARKREAD: OnMarkRead(); break;
    case ID_FAX_MARKUNREAD: OnMarkUnread(); break;
    case ID_FAX_CHANGETITLE: OnChangeTitle(); break;
    case ID_FAX_FORWARD: OnForward(); break;
    case ID_FAX_RESEND: OnResend(); break;
    case ID_FAX_APPROVE: OnApprove(); break;
    case ID_FAX_CANCELSEND: OnCancelSend(); break;
    case ID_FAX_BLOCKSENDER: OnBlockSender(); break;
    case ID_HALL_COPYTOSELF: OnCopyHallFax(); break;
    case ID_HALL_CUTTOSELF: OnCutHallFax(); break;
    case ID_FAX_EDIT: OnEditFax(); break;
    case ID_FAX_TOMAIL: OnFaxToMail(); break;
    case ID_FAX_BATCH: OnBatch(); break;
    case ID_FAX_SEARCH: OnSearch(); break;
    default: break;
    }
}

QWidget* CFaxListCommands::Owner() const
{
    return &m_view;
}

bool CFaxListCommands::ReadSingleRecord(Record_s& rec) const
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    return ids.size() == 1 && CDBFaxRec::GetFaxRecByRecID(rec, ids.front());
}

QString CFaxListCommands::ShownFaxName(const Record_s& rec) const
{
    const CFaxListModel* model = m_view.Model();
    const int row = model ? model->FindRowByRecID(rec.RecID) : -1;
    for (int column : {COL_TITLE, COL_SENDER, COL_TARGET}) {
        const QString text = row >= 0 ? model->Text(row, column).trimmed() : QString();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

void CFaxListCommands::RemoveFromClipboard(int recId)
{
    m_arrClipRecIDs.removeAll(recId);
}

void CFaxListCommands::OnSelectAll()
{
    m_view.selectAll();
    m_view.setFocus();
}

void CFaxListCommands::OnEditCopy()
{
    PutAside(true);
}

void CFaxListCommands::OnEditCut()
{
    PutAside(false);
}

void CFaxListCommands::PutAside(bool copy)
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    if (ids.isEmpty()) {
        AppMessageBox(Owner(), 1741, kCaption, kWarning);
        return;
    }
    m_arrClipRecIDs = ids;
    m_bClipCopy = copy;
    m_arrClipPasted.clear();
    m_nClipPastedTo = 0;
}

void CFaxListCommands::OnEditPaste()
{
    FaxFolderHost* host = GetFaxFolderHost();
    if (m_arrClipRecIDs.isEmpty() || !host)
        return;
    Record_s first;
    CDBFaxRec::GetFaxRecByRecID(first, m_arrClipRecIDs.front());
    const int source = first.FolderID;
    const int sourceTop = HostTopFolderOf(source);
    const int target = host->GetSelectedFolderID();
    if (target == 0) {
        AppMessageBox(Owner(), 1669, kCaption, kWarning);
        return;
    }
    if (target == SystemFolder::Junk && sourceTop != SystemFolder::Inbox) {
        AppMessageBox(Owner(), m_bClipCopy ? 1672 : 1671, kCaption, kWarning);
        return;
    }
    if (target == source && !m_bClipCopy) {
        AppMessageBox(Owner(), 1742, kCaption, kWarning);
        return;
    }
    // Only a paste again into the folder of a refused copy's paste goes on where that one stopped.
    if (!m_bClipCopy || m_nClipPastedTo != target)
        m_arrClipPasted.clear();
    m_nClipPastedTo = target;
    // What was not pasted when the database refused stays put aside, to be pasted again once the
    // reason is gone.
    const bool whole = CChangeRun::InOrder(Owner(), QVector<int>(m_arrClipRecIDs), [&](int recId) {
        Record_s rec;
        if (recId == 0 || m_arrClipPasted.contains(recId) || !CDBFaxRec::GetFaxRecByRecID(rec, recId))
            return true;
        // Pasted where the records are, each copy stays in its record's own folder.
        const bool done = m_bClipCopy ? AddCopy(rec, target == source ? rec.FolderID : target)
                                      : MoveRecord(rec, target, true);
        if (!done)
            return false;
        // A record moved is no longer put aside: pasted again it would forget where it came from.
        // It is shown where it went by the move; a copy is shown here.
        if (m_bClipCopy) {
            m_arrClipPasted.push_back(recId);
            CFaxManager::InsertRec(&rec);
        } else {
            RemoveFromClipboard(recId);
        }
        return true;
    });
    if (!whole)
        return;
    // Whole, the paste may be made again, each time a copy of every put-aside fax.
    m_arrClipPasted.clear();
    m_nClipPastedTo = 0;
    if (!m_bClipCopy)
        m_arrClipRecIDs.clear();
}

void CFaxListCommands::OnDelete()
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    if (ids.isEmpty()) {
        AppMessageBox(Owner(), 1741, kCaption, kWarning);
        return;
    }
    Record_s first;
    if (!CDBFaxRec::GetFaxRecByRecID(first, ids.front()))
        return;
    // Deleting from the deleted folder removes the faxes for good, on the server too.
    const bool final = first.FolderID == SystemFolder::Deleted;
    if (final && !CanAskServerOrWarn(Owner()))
        return;
    FolderInf_s deleted;
    if (!CDBFolder::GetFolder(SystemFolder::Deleted, deleted))
        return;
    if (final && AppMessageBox(Owner(), 1743, kCaption, kQuestion) != IDYES)
        return;
    // The connection may have gone while the question waited: a fax deleted here alone would come
    // back from the server.
    if (final && !CanAskServerOrWarn(Owner()))
        return;
    const UserInfo_s user = CServer::GetUserInfo();
    CChangeRun::InOrder(Owner(), ids, [&](int recId) {
        RemoveFromClipboard(recId);
        Record_s rec;
        if (!CDBFaxRec::GetFaxRecByRecID(rec, recId))
            return true;
        if (final) {
            // The server is asked only for what is gone here too: a fax the database kept stays
            // on both sides.
            if (!CDBFaxRec::DelFaxRec(rec.RecID))
                return false;
            COPDelete::SendDelete(rec, user);
            CFaxManager::UpdateTreeNum(rec.FolderID);
            RemoveListRow(rec);
            return true;
        }
        return MoveRecord(rec, SystemFolder::Deleted, true);
    });
}

void CFaxListCommands::OnRestore()
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    if (ids.isEmpty()) {
        AppMessageBox(Owner(), 1741, kCaption, kWarning);
        return;
    }
    // A record goes back only into a folder that still exists: one whose folder was removed since
    // would vanish from every folder.
    auto previousFolder = [](const Record_s& rec) {
        FolderInf_s folder;
        return rec.LastFolderID != 0 && CDBFolder::GetFolder(rec.LastFolderID, folder) ? rec.LastFolderID : 0;
    };
    for (int recId : ids) {
        Record_s rec;
        if (CDBFaxRec::GetFaxRecByRecID(rec, recId) && previousFolder(rec) == 0) {
            if (AppMessageBox(Owner(), 1751, kCaption, kQuestion) != IDYES)
                return;
            break;
        }
    }
    CChangeRun::InOrder(Owner(), ids, [&](int recId) {
        RemoveFromClipboard(recId);
        Record_s rec;
        if (!CDBFaxRec::GetFaxRecByRecID(rec, recId))
            return true;
        const int back = previousFolder(rec);
        if (back == 0)
            return true;
        return MoveRecord(rec, back, false);
    });
}

void CFaxListCommands::OnCopyToFolder()
{
    CopyOrMoveToFolder(true);
}

void CFaxListCommands::OnMoveToFolder()
{
    CopyOrMoveToFolder(false);
}

void CFaxListCommands::CopyOrMoveToFolder(bool copy)
{
    // The faxes chosen as the command is given: the list may be filled again while the folder
    // dialog is open (a fax arriving, the tree's folders changing), its rows chosen anew or none.
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    const FaxListWindows& windows = GetFaxListWindows();
    if (ids.isEmpty() || !GetFaxFolderHost() || !windows.selectFolder)
        return;
    Record_s first;
    CDBFaxRec::GetFaxRecByRecID(first, ids.front());
    const int source = first.FolderID;
    const int sourceTop = HostTopFolderOf(source);
    int chosen = 0;
    int chosenTop = 0;
    if (!windows.selectFolder(Owner(), chosen, chosenTop))
        return;
    if (chosenTop == SystemFolder::Junk && sourceTop != SystemFolder::Inbox) {
        AppMessageBox(Owner(), copy ? 1672 : 1671, kCaption, kWarning);
        return;
    }
    if (!SystemFolder::TakesFiledFaxes(chosen, chosenTop)) {
        AppMessageBox(Owner(), copy ? 1674 : 1673, kCaption, kWarning);
        return;
    }
    if (!copy && chosen == source) {
        AppMessageBox(Owner(), 1670, kCaption, kWarning);
        return;
    }
    CChangeRun::InOrder(Owner(), ids, [&](int recId) {
        Record_s rec;
        if (!CDBFaxRec::GetFaxRecByRecID(rec, recId))
            return true;
        const bool done =
            !copy ? MoveRecord(rec, chosen, true) : AddCopy(rec, chosen == source ? rec.FolderID : chosen);
        if (!done)
            return false;
        if (copy && chosen == source)
            CFaxManager::InsertRec(&rec);
        return true;
    });
}

void CFaxListCommands::OnMarkRead()
{
    Mark(true);
}

void CFaxListCommands::OnMarkUnread()
{
    Mark(false);
}

void CFaxListCommands::Mark(bool read)
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    // Marking stops at the first row whose record cannot be read, without a word.
    std::vector<Record_s> recs;
    for (int recId : ids) {
        Record_s rec;
        if (recId < 1 || !CDBFaxRec::GetFaxRecByRecID(rec, recId))
            break;
        recs.push_back(rec);
    }
    CChangeRun::InOrder(Owner(), recs, [read](Record_s& rec) { return StoreMark(rec, read); });
}

bool CFaxListCommands::MarkRecord(Record_s& rec, bool read, QWidget* owner)
{
    if (StoreMark(rec, read))
        return true;
    WarnChangeRefused(owner);
    return false;
}

bool CFaxListCommands::StoreMark(Record_s& rec, bool read)
{
    // Only the read bit: the approval and upload bits, and whatever else the row holds by now,
    // stay as they are.
    const FaxRecChange mark = read ? FaxRecChange().SetSubTypeBits(1) : FaxRecChange().ClearSubTypeBits(1);
    Record_s marked;
    switch (CDBFaxRec::ChangeFields(rec.RecID, mark, marked)) {
    case CDBFaxRec::FIELDS_REFUSED:
        return false;
    case CDBFaxRec::FIELDS_NO_RECORD:
        return true;   // gone meanwhile: nothing to mark
    case CDBFaxRec::FIELDS_STORED:
        break;
    }
    rec = marked;
    CFaxManager::UpdateTreeNum(rec.FolderID);
    CFaxManager::UpdateRec(&rec);
    return true;
}

void CFaxListCommands::OnChangeTitle()
{
    if (!CanAskServerOrWarn(Owner()))
        return;
    const FaxListWindows& windows = GetFaxListWindows();
    Record_s rec;
    if (!windows.askSubject || !ReadSingleRecord(rec))
        return;
    QString subject;
    if (!windows.askSubject(Owner(), rec.Title, subject))
        return;
    // The dialog may have taken a while: the connection may have gone meanwhile.
    if (!CanAskServerOrWarn(Owner()))
        return;
    // The server's answers were handled while the dialog was open: the subject alone is written,
    // over the row as it stands now (a cancel stored meanwhile stays). The server is asked to
    // change only what changed here: otherwise the two would disagree.
    Record_s renamed;
    switch (CDBFaxRec::ChangeFields(rec.RecID, FaxRecChange().Set(&Record_s::Title, subject), renamed)) {
    case CDBFaxRec::FIELDS_REFUSED:
        WarnChangeRefused(Owner());
        return;
    case CDBFaxRec::FIELDS_NO_RECORD:
        return;   // gone while the dialog was open
    case CDBFaxRec::FIELDS_STORED:
        break;
    }
    CFaxManager::UpdateRec(&renamed);
    COPChgTitle::SendChgReq(renamed.FaxID, subject);
}

void CFaxListCommands::OnForward()
{
    const FaxComposeServices& compose = GetFaxComposeServices();
    Record_s rec;
    FolderInf_s folder;
    if (!compose.openFaxNewFrame || !ReadSingleRecord(rec) || !CDBFolder::GetFolder(rec.FolderID, folder))
        return;
    if (folder.FolderID == SystemFolder::Drafts) {
        compose.openFaxNewFrame(rec, true);
        return;
    }
    if (!HasPagesToForward(Owner(), rec))
        return;
    // A forwarded fax is a new fax of the same pages, subject and remark.
    Record_s forward;
    forward.Title = rec.Title;
    forward.StorePath = rec.StorePath;
    forward.Remark = rec.Remark;
    compose.openFaxNewFrame(forward, false);
}

bool CFaxListCommands::HasPagesToForward(QWidget* owner, const Record_s& rec)
{
    if ((rec.SubType & SUBTYPE_PAGES_NOT_STORED) == 0)
        return true;
    AppMessageBox(owner, kNothingToForward, kCaption, kWarning);
    return false;
}

void CFaxListCommands::OnResend()
{
    const FaxComposeServices& compose = GetFaxComposeServices();
    Record_s rec;
    if (compose.openFaxNewFrame && ReadSingleRecord(rec))
        compose.openFaxNewFrame(rec, false);
}

void CFaxListCommands::OnApprove()
{
    const FaxListWindows& windows = GetFaxListWindows();
    Record_s rec;
    if (windows.openApproval && ReadSingleRecord(rec))
        windows.openApproval(rec);
}

void CFaxListCommands::OnCancelSend()
{
    Record_s rec;
    const bool read = ReadSingleRecord(rec);
    // The server cannot be asked to cancel a fax it gave no id (it would be asked for fax 0 and
    // cancel nothing): such a fax is cancelled here, filed as the server files a cancelled one, and
    // it does not go up.
    if (read && rec.RecType == 1 && rec.FaxID == 0) {
        // Unless it was handed to the server and the server's word about it has not come: the
        // server may have it, and would send a fax the list shows as cancelled.
        if (COutbox::AwaitsWord(rec)) {
            AppMessageBox(Owner(), kCancelWhileUploading, kCaption, kWarning);
            return;
        }
        MoveRecord(rec, SystemFolder::Failure, false,
                   FaxRecChange().Set(&Record_s::Status, QStringLiteral("04")).ClearSubTypeBits(COutbox::UPLOAD_FLAG));
        return;
    }
    if (!CanAskServerOrWarn(Owner()))
        return;
    // The record changes when the server's answer arrives.
    if (read)
        COPFaxCancel::SendUserCancel(rec.FaxID);
}

void CFaxListCommands::OnBlockSender()
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    Record_s rec;
    if (ids.size() != 1 || ids.front() < 1 || !CDBFaxRec::GetFaxRecByRecID(rec, ids.front()))
        return;
    BlockSenderNumber(Owner(), rec.SendNum);
}

bool CFaxListCommands::IsSenderBlocked(const QString& sendNum)
{
    return IsNumberBlocked(SenderNumber(sendNum));
}

void CFaxListCommands::BlockSenderNumber(QWidget* owner, const QString& sendNum)
{
    if (!CanAskServerOrWarn(owner))
        return;
    if (AppMessageBox(owner, 1957, kCaption, kQuestion) != IDYES)
        return;
    // The connection may have gone while the question waited: the number would be blocked here
    // alone.
    if (!CanAskServerOrWarn(owner))
        return;
    const QString number = SenderNumber(sendNum);
    if (number.isEmpty())
        return;
    BlackInf_s black;
    black.BlackNum = number;
    black.Remark = FillUiText(LoadUiString(1739), {CServer::GetUserInfo().SUserName});
    // Kept here first: a number the local block list refused is not blocked on the server
    // either, so the two agree and the command can simply be given again.
    if (!CDBBlack::AddBlackList(black)) {
        WarnChangeRefused(owner);
        return;
    }
    COPBlackList::SendBlack(black);
}

void CFaxListCommands::OnCopyHallFax()
{
    TakeFromHall(false);
}

void CFaxListCommands::OnCutHallFax()
{
    TakeFromHall(true);
}

void CFaxListCommands::TakeFromHall(bool cut)
{
    if (!CanAskServerOrWarn(Owner()))
        return;
    if (cut ? !CServer::Permission.EnableCutHallFax() : !CServer::Permission.EnableCopyHallFax()) {
        AppMessageBox(Owner(), cut ? 1745 : 1746, kCaption, kWarning);
        return;
    }
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    if (ids.isEmpty())
        return;
    std::vector<int> faxIds;
    for (int recId : ids) {
        Record_s rec;
        if (CDBFaxRec::GetFaxRecByRecID(rec, recId))
            faxIds.push_back(rec.FaxID);
    }
    // The faxes come back later as records of the user's own folders.
    if (cut) {
        COPHallCut::SendCutReq(faxIds);
        COPHallUpdate::SendUpdateReq();
    } else {
        COPHallCopy::SendCopyReq(faxIds);
    }
}

void CFaxListCommands::OnEditFax()
{
    const FaxListWindows& windows = GetFaxListWindows();
    Record_s rec;
    FolderInf_s folder;
    if (!windows.startImageEditor || !ReadSingleRecord(rec) || !CDBFolder::GetFolder(rec.FolderID, folder)
        || !GetFaxFolderHost())
        return;
    if (HostTopFolderOf(folder.FolderID) == SystemFolder::FaxHall && !CServer::Permission.EnableReadHallFax()) {
        AppMessageBox(Owner(), 1744, kCaption, kWarning);
        return;
    }
    // The stored file is enciphered (/C:1): the editor deciphers it with the user's log-on id into
    // a copy of a made-up name, so it is told what the user calls the fax (/N).
    QStringList arguments = {QStringLiteral("/F:") + rec.StorePath,
                             QStringLiteral("/U:") + CServer::GetUserInfo().LoginID, QStringLiteral("/C:1")};
    const QString name = ShownFaxName(rec);
    if (!name.isEmpty())
        arguments << QStringLiteral("/N:") + name;
    if (!windows.startImageEditor(arguments))
        AppMessageBox(Owner(), 1748, kCaption, kWarning);
}

void CFaxListCommands::OnFaxToMail()
{
    QVector<int> ids;
    m_view.GetSelectedRecIDs(ids);
    QStringList files;
    for (int recId : ids) {
        Record_s rec;
        if (!CDBFaxRec::GetFaxRecByRecID(rec, recId))
            continue;
        const QString copy = DecipherStoredFile(rec.StorePath, QStringLiteral(".tif"));
        if (!copy.isEmpty())
            files << copy;
    }
    MailFiles(Owner(), files);
}

std::vector<int32_t> CFaxListCommands::PagesToDelete(const QString& pageList, int pageCount)
{
    const QStringList items = pageList.split(QLatin1Char('|'));
    std::vector<int32_t> pages;
    if (items.contains(QStringLiteral("0")))
        return pages;
    for (int page = 1; page <= pageCount; ++page)
        if (!items.contains(QString::number(page)))
            pages.push_back(page);
    return pages;
}

// Names of letters, digits, '-' and '_' can neither leave the folder nor mean anything else.
bool CFaxListCommands::IsSafeOrderNumber(const QString& orderNum)
{
    if (orderNum.isEmpty())
        return false;
    for (const QChar c : orderNum)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return true;
}

bool CFaxListCommands::FindOrder(const QString& orderNum, Record_s& rec)
{
    return CDBFaxRec::GetFaxRecByOrderNum(rec, orderNum) || CDBFaxOrder::GetFaxRecByOrderNum(rec, orderNum);
}

bool CFaxListCommands::MakeOrderCopy(const Record_s& rec, const QString& pageList, const QString& target)
{
    const std::vector<int32_t> pages = PagesToDelete(pageList, rec.PageNum);
    // A list that keeps none of the fax's pages gives no fax at all.
    if (rec.PageNum > 0 && pages.size() >= size_t(rec.PageNum))
        return false;
    if (!DecryptFileTo(rec.StorePath, target, CServer::GetUserInfo().LoginID))
        return false;
    if (!pages.empty() && !CFaxPageTool().DeletePages(target, pages)) {
        QFile::remove(target);
        return false;
    }
    return true;
}

bool CFaxListCommands::RefuseUnsafeOrders(QWidget* owner, const std::vector<StringPair>& orders)
{
    QString lines;
    for (const StringPair& order : orders)
        if (!IsSafeOrderNumber(order.first))
            lines += order.first + QLatin1Char('\n');
    if (lines.isEmpty())
        return false;
    AppMessageBox(owner, FillUiText(LoadUiString(kUnsafeOrderNumbers), {lines}), LoadUiString(kCaption), kWarning);
    return true;
}

bool CFaxListCommands::ReportOrdersWithoutPages(QWidget* owner, const QStringList& orderNums)
{
    if (orderNums.isEmpty())
        return false;
    QString lines;
    for (const QString& orderNum : orderNums)
        lines += orderNum + QLatin1Char('\n');
    AppMessageBox(owner, FillUiText(LoadUiString(kOrdersWithoutPages), {lines}), LoadUiString(kCaption), kWarning);
    return true;
}

QString CFaxListCommands::MakeBatchFile(const QString& orderNum, const QString& pageList)
{
    Record_s rec;
    if (!IsSafeOrderNumber(orderNum) || !FindOrder(orderNum, rec))
        return QString();
    // Each row takes a fresh name of its own, so that a repeated order never replaces another
    // row's pages; the order number stays readable in it.
    const QString target = CreateTimeStampFile(QLatin1Char('-') + orderNum + QStringLiteral(".tif"));
    if (target.isEmpty())
        return QString();
    if (!MakeOrderCopy(rec, pageList, target)) {
        QFile::remove(target);
        return QString();
    }
    return target;
}

std::vector<StringPair> CFaxListCommands::ProcessBatch(const std::vector<StringPair>& orders, QStringList& failed)
{
    std::vector<StringPair> files;
    failed.clear();
    for (const StringPair& order : orders) {
        // Numbers that cannot be names were refused before, with their own message.
        if (!IsSafeOrderNumber(order.first))
            continue;
        const QString file = MakeBatchFile(order.first, order.second);
        if (file.isEmpty())
            failed << order.first;
        else
            files.push_back({order.first, file});
    }
    return files;
}

void CFaxListCommands::OnBatch()
{
    const FaxListWindows& windows = GetFaxListWindows();
    FaxBatchRequest request;
    if (!windows.askBatch || !windows.askBatch(Owner(), request))
        return;
    RefuseUnsafeOrders(Owner(), request.orders);
    QStringList failed;
    QStringList files;
    for (const StringPair& file : ProcessBatch(request.orders, failed))
        files << file.second;
    ReportOrdersWithoutPages(Owner(), failed);
    // The new fax takes the copies it is handed as its own and removes them when it closes.
    const bool handed = request.send && windows.newFaxWithFiles && !files.isEmpty();
    if (handed)
        windows.newFaxWithFiles(files);
    // Deciphered copies that went nowhere go at once, those only for mail when the mail program
    // fails; those the new fax holds stay for it.
    const auto remove = [files] { RemoveFiles(files); };
    const bool mailed = request.mail && !files.isEmpty()
        && SendFaxMailAsync(Owner(), files, QString(), handed ? std::function<void()>() : remove);
    if (!handed && !mailed)
        remove();
}

void CFaxListCommands::OnSearch()
{
    const FaxListWindows& windows = GetFaxListWindows();
    FaxFolderHost* host = GetFaxFolderHost();
    int folderId = 0;
    int recId = 0;
    if (windows.searchFax && host && windows.searchFax(Owner(), folderId, recId))
        host->ShowRecord(folderId, recId);
}
