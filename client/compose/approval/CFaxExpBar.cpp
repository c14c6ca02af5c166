#include "CFaxExpBar.h"

#include "AppMessageBox.h"
#include "ApprovalFlow.h"
#include "CAuditListCtrl.h"
#include "CDBBadge.h"
#include "CDBFolder.h"
#include "COPAudit.h"
#include "COPFaxAuditError.h"
#include "CFaxManager.h"
#include "CFaxPreviewFrame.h"
#include "CKeptWrites.h"
#include "CWindowLoops.h"
#include "CServer.h"
#include "CToviFaxCView.h"
#include "CommonFiles.h"
#include "CommonText.h"
#include "DialogBuilder.h"
#include "Linkwork.h"
#include "NotConnected.h"
#include "Packet.h"
#include "PreviewDialogs.h"
#include "StoredCipher.h"
#include "SystemFolders.h"
#include "UiString.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

enum {
    IDC_LABEL_OPINION = 1203,
    IDC_LABEL_REASON = 1166,
};

constexpr unsigned int IDS_PROMPT = 1647;
constexpr unsigned int IDS_AGREE = 1914;
constexpr unsigned int IDS_DISAGREE = 1915;
constexpr unsigned int IDS_CHOOSE_OPINION = 1916;
constexpr unsigned int IDS_CONFIRM_NO_SEAL = 1917;
constexpr unsigned int IDS_ALREADY_APPROVED = 1919;
constexpr unsigned int IDS_AUDIT_STEP_DONE = 1920;
constexpr unsigned int IDS_BADGE_STEP_DONE = 1921;
constexpr unsigned int IDS_NOT_STORED = 40344;
constexpr unsigned int IDS_CHECK_LOST = 40345;
constexpr unsigned int IDS_DECISION_NOT_SENT = 40348;
constexpr unsigned int IDS_SENT_NOT_STORED = 40440;

// How often the wait for a decision's frames looks whether they went out.
constexpr int kGroupPollMs = 5;

// Pre-check results of the server.
constexpr unsigned char kCheckPassed = 0;
constexpr unsigned char kCheckApproved = 11;
constexpr unsigned char kCheckAuditDone = 12;
constexpr unsigned char kCheckBadgeDone = 13;

// The history keeps at least this width however narrow the opinion's column gets.
constexpr int kHistoryMinWidth = 100;

const char16_t kStepDelimiters[] = u"()|&";
const char16_t kTermDelimiters[] = {FlowArrow, u'(', u')', u'|', u'&', 0};
const char16_t kArrow[] = {FlowArrow, 0};

// The non-empty pieces of text at any of the delimiters.
QStringList SplitAny(const QString& text, const char16_t* delimiters)
{
    QStringList pieces;
    SplitStringBy(text, pieces, delimiters, false);
    return pieces;
}

// The terms of the step of that index; empty when the flow has no such step.
QStringList StepTerms(const QString& exp, int step, const char16_t* delimiters)
{
    const QStringList steps = SplitAny(exp, kArrow);
    if (step < 0 || step >= steps.size())
        return {};
    QStringList terms;
    for (const QString& term : SplitAny(steps[step], delimiters))
        terms << term.trimmed();
    return terms;
}

} // namespace

const DialogTemplate& CFaxExpBar::Template()
{
    static const DialogTemplate tmpl{
        IDD, 622, 135, 0, "MS Sans Serif", 8,
        {
            {ID_SUBMIT, DlgKind::PushButton, 2033, 0, 3, 40, 129},
            {IDC_LABEL_SENDER, DlgKind::Edit, 2037, 43, 7, 53, 12, kLabel},
            {IDC_SENDER, DlgKind::Edit, 0, 100, 7, 310, 12, kValue},
            {IDC_LABEL_TARGET, DlgKind::Edit, 2038, 43, 20, 53, 12, kLabel},
            {IDC_TARGET, DlgKind::Edit, 0, 100, 20, 310, 12, kValue},
            {IDC_LABEL_CC, DlgKind::Edit, 2039, 43, 33, 53, 12, kLabel},
            {IDC_CC, DlgKind::Edit, 0, 100, 33, 310, 12, kValue},
            {IDC_LABEL_TITLE, DlgKind::Edit, 2035, 43, 46, 53, 12, kLabel},
            {IDC_TITLE, DlgKind::Edit, 0, 100, 46, 310, 12, kValue},
            {IDC_LABEL_REMARK, DlgKind::Edit, 2036, 43, 59, 53, 12, kLabel},
            {IDC_REMARK, DlgKind::Edit, 0, 100, 59, 310, 12, kValue},
            {IDC_LABEL_AUDIT, DlgKind::Edit, 2040, 43, 72, 53, 12, kLabel},
            {IDC_AUDIT, DlgKind::Edit, 0, 100, 72, 310, 12, kValue},
            {IDC_LABEL_BADGE, DlgKind::Edit, 2041, 43, 86, 53, 12, kLabel},
            {IDC_BADGE, DlgKind::Edit, 0, 100, 86, 310, 12, kValue},
            {IDC_LABEL_SENDTIME, DlgKind::Edit, 2042, 438, 7, 69, 12, kLabel},
            {IDC_SENDTIME, DlgKind::Edit, 0, 509, 7, 107, 12, kValue},
            {IDC_LABEL_CHECKTIME, DlgKind::Edit, 2044, 438, 20, 69, 12, kLabel},
            {IDC_CHECKTIME, DlgKind::Edit, 0, 509, 20, 107, 12, kValue},
            {IDC_LABEL_OPINION, DlgKind::Edit, 2045, 438, 33, 69, 12, kLabel},
            {IDC_OPINION, DlgKind::ComboDropList, 0, 509, 33, 107, 12},
            {IDC_LABEL_REASON, DlgKind::Edit, 2046, 438, 48, 69, 12, kLabel},
            {IDC_REASON, DlgKind::Edit, 0, 509, 48, 107, 34, DlgStyle::Multiline},
            {ID_SELECT_SEAL, DlgKind::PushButton, 2034, 509, 84, 60, 13},
            {IDC_LABEL_HISTORY, DlgKind::Edit, 2043, 43, 100, 53, 12, kLabel},
            {IDC_HISTORY, DlgKind::Custom, 0, 101, 98, 516, 36, 0, nullptr, CreateAuditList},
        }};
    return tmpl;
}

// The opinion, the reason and the seal button stand in the right column; the user reaches every
// field with the Tab key.
CFaxExpBar::CFaxExpBar(CFaxPreviewFrame* previewFrame, QWidget* parent)
    : CFaxDetailsPane(Template(),
                      {{IDC_OPINION, IDC_REASON, IDC_LABEL_OPINION, IDC_LABEL_REASON},
                       {IDC_LABEL_SENDTIME, IDC_LABEL_CHECKTIME, IDC_LABEL_OPINION, IDC_LABEL_REASON},
                       {IDC_SENDTIME, IDC_CHECKTIME, IDC_REASON, IDC_OPINION, ID_SELECT_SEAL},
                       Qt::StrongFocus},
                      parent)
    , m_pPreviewFrame(previewFrame)
{
    m_pOpinion = qobject_cast<QComboBox*>(DialogBuilder::Item(this, IDC_OPINION));
    for (int nID : {int(ID_SUBMIT), int(ID_SELECT_SEAL)})
        connect(qobject_cast<QPushButton*>(DialogBuilder::Item(this, nID)), &QPushButton::clicked, this,
                [this, nID] { OnCommand(nID); });
    m_hWnd = RegisterMsgTarget(this, [this](unsigned int msg, WParam wParam, LParam) -> LResult {
        switch (msg) {
        case WM_AUDIT_CHECKREPLY:
            return OnAuditCheckReply(reinterpret_cast<const Packet*>(wParam));
        case WM_AUDIT_CHECKLOST:
            OnAuditCheckLost();
            return 0;
        default:
            return 0;
        }
    });
}

CFaxExpBar::~CFaxExpBar()
{
    StopMessages();
}

void CFaxExpBar::StopMessages()
{
    // A pane waiting for its answer keeps its place in the queue: its handle goes stale here, and
    // the answer to its question, when it comes, is taken for it and dropped.
    UnregisterMsgTarget(m_hWnd);
}

void CFaxExpBar::InitPane()
{
    InitDetails();
    m_pOpinion->addItem(LoadUiString(IDS_AGREE));
    m_pOpinion->addItem(LoadUiString(IDS_DISAGREE));
    m_pOpinion->setCurrentIndex(-1);
}

bool CFaxExpBar::IsMyAuditStep(const QString& exp, int step, const UserInfo_s& user)
{
    if (exp.isEmpty())
        return false;
    return StepTerms(exp, step, kStepDelimiters).contains(QStringLiteral("U%1").arg(user.SUserID));
}

void CFaxExpBar::CollectStepBadgeIds(QStringList& ids, const QString& exp, int step, const UserInfo_s& user)
{
    ids.clear();
    if (exp.isEmpty())
        return;
    const QStringList own = SplitAny(user.BadgeList, kTermDelimiters);
    for (const QString& term : StepTerms(exp, step, kTermDelimiters)) {
        QString userId, sealId;
        if (!SplitSealTerm(term, userId, sealId))
            continue;
        if (ReadLeadingInt(userId) == user.SUserID && own.contains(QString::number(ReadLeadingInt(sealId)))
            && !ContainsText(ids, sealId))
            ids << sealId;
    }
}

bool CFaxExpBar::IsMyBadgeStep(const QString& exp, int step, const UserInfo_s& user)
{
    // The same terms the seals are collected from: a term of another user naming one of this
    // user's seal ids is not his to stamp.
    QStringList ids;
    CollectStepBadgeIds(ids, exp, step, user);
    return !ids.isEmpty();
}

bool CFaxExpBar::ContainsText(const QStringList& texts, const QString& text)
{
    return texts.contains(text);
}

bool CFaxExpBar::IsBadgeStamped(const CFaxPreview::SealBadgeList& seals, const QString& id)
{
    for (const auto& seal : seals)
        if (seal && QString::number(seal->BadgeID) == id)
            return true;
    return false;
}

bool CFaxExpBar::HasRequiredSeals(const QStringList& ids, const CFaxPreview::SealBadgeList& seals)
{
    for (const QString& id : ids)
        if (!IsBadgeStamped(seals, id))
            return false;
    return true;
}

CFaxPreview* CFaxExpBar::Preview() const
{
    return m_pPreviewFrame ? m_pPreviewFrame->GetPreview() : nullptr;
}

void CFaxExpBar::LoadRecord(const Record_s& rec)
{
    m_Record = rec;
    const UserInfo_s user = CServer::GetUserInfo();
    m_bAuditStep = IsMyAuditStep(rec.CheckExp, rec.StepNum, user);
    m_pOpinion->setEnabled(m_bAuditStep);
    m_bBadgeStep = IsMyBadgeStep(rec.BadgeExp, rec.BadgeStepNum, user);
    ShowDetails(rec);
    if (m_bBadgeStep)
        CollectStepBadgeIds(m_arrBadgeIds, rec.BadgeExp, rec.BadgeStepNum, user);
    else
        m_arrBadgeIds = SplitAny(user.BadgeList, u"|");
    if (m_pPreviewFrame && IsPathExist(rec.StorePath))
        m_pPreviewFrame->OpenFax(rec.StorePath, rec.FaxID, false);
    if (m_pAuditList)
        m_pAuditList->LoadHistory(rec.FaxID);
}

bool CFaxExpBar::HasCommand(int nID)
{
    return nID == ID_SUBMIT || nID == ID_SELECT_SEAL || nID == ID_SAVE_AS || nID == ID_PRINT;
}

bool CFaxExpBar::IsCommandEnabled(int nID) const
{
    const CFaxPreview* preview = Preview();
    switch (nID) {
    case ID_SUBMIT:
        // A user who acts on neither step has nothing to decide; one pre-check at a time.
        return (m_bAuditStep || m_bBadgeStep) && !m_bChecking && !m_bSending;
    case ID_SELECT_SEAL:
        return preview && bool(GetPreviewDialogs().chooseSeal);
    case ID_SAVE_AS:
        return CServer::Permission.EnableFaxSave();
    case ID_PRINT:
        return preview && preview->m_nPageCount > 0;
    default:
        return false;
    }
}

bool CFaxExpBar::OnCommand(int nID)
{
    if (!IsCommandEnabled(nID))
        return false;
    switch (nID) {
    case ID_SUBMIT:
        OnSubmit();
        break;
    case ID_SELECT_SEAL:
        OnSelectSeal();
        break;
    case ID_SAVE_AS:
        OnSaveAs();
        break;
    case ID_PRINT:
        OnPrint();
        break;
    default:
        return false;
    }
    return true;
}

void CFaxExpBar::OnUpdateSelectSeal()
{
    QWidget* button = DialogBuilder::Item(this, ID_SELECT_SEAL);
    button->setEnabled(IsCommandEnabled(ID_SELECT_SEAL));
    DialogBuilder::Item(this, ID_SUBMIT)->setEnabled(IsCommandEnabled(ID_SUBMIT));
    if (!Preview() || !m_bBadgeStep)
        return;
    const int index = m_pOpinion->findText(LoadUiString(HasRequiredSeals(m_arrBadgeIds, m_arrSeals) ? IDS_AGREE : IDS_DISAGREE));
    if (index >= 0)
        m_pOpinion->setCurrentIndex(index);
}

void CFaxExpBar::OnSelectSeal()
{
    CFaxPreview* preview = Preview();
    BadgeList_s chosen;
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    if (preview && dialogs.chooseSeal && dialogs.chooseSeal(this, m_arrBadgeIds, chosen))
        preview->BeginPlaceSeal(chosen, &m_arrSeals, nullptr, nullptr);
}

void CFaxExpBar::OnSaveAs()
{
    CToviFaxCView::SaveRecordAs(this, m_Record);
}

void CFaxExpBar::OnPrint()
{
    if (const CFaxPreview* preview = Preview())
        PostPrintFaxFile(preview->GetFilePath(), false);
}

void CFaxExpBar::OnSubmit()
{
    // Each answer commits at most one decision: a second Submit waits for the first one's, and
    // for its decision to go out.
    if (m_bChecking || m_bSending)
        return;
    // Offline the log-on is offered, which runs a loop of its own: a window closed meanwhile asks
    // nothing.
    const CWindowLoops::Guard loop(this);
    if (!CanAskServerOrWarn(this) || loop.Closed())
        return;
    if (m_Record.FaxID == 0)
        return;
    COPFaxAuditError::SendAuditError(unsigned(m_Record.FaxID), m_Record.StepNum, m_Record.BadgeStepNum, m_hWnd,
                                     WM_AUDIT_CHECKLOST);
    SetChecking(true);
}

void CFaxExpBar::SetChecking(bool bChecking)
{
    m_bChecking = bChecking;
    UpdateSubmit();
}

void CFaxExpBar::SetSending(bool bSending)
{
    m_bSending = bSending;
    UpdateSubmit();
}

void CFaxExpBar::UpdateSubmit()
{
    QWidget* submit = DialogBuilder::Item(this, ID_SUBMIT);
    // A button greyed while it has the focus hands it on to the next field, which a read-only
    // line shows by selecting its whole text; while the check waits nothing needs the focus.
    if (!IsCommandEnabled(ID_SUBMIT) && submit->hasFocus())
        submit->clearFocus();
    submit->setEnabled(IsCommandEnabled(ID_SUBMIT));
}

void CFaxExpBar::ForwardAuditCheckReply(const Packet* packet, WndHandle pane)
{
    // The answer goes to the pane that asked; one closed since has a stale handle, which takes no
    // message.
    if (packet && pane)
        SendMessage(pane, WM_AUDIT_CHECKREPLY, WParam(packet));
}

void CFaxExpBar::OnAuditCheckLost()
{
    SetChecking(false);
    // Said once the connection's own handling is over: the message box runs an event loop.
    QMetaObject::invokeMethod(
        this, [this] { AppMessageBox(this, IDS_CHECK_LOST, IDS_PROMPT, MB_OK | MB_ICONWARNING); },
        Qt::QueuedConnection);
}

LResult CFaxExpBar::OnAuditCheckReply(const Packet* packet)
{
    if (!packet)
        return 0;
    SetChecking(false);
    if (packet->size < 1 || !packet->pBuffer)
        return 0;
    switch (static_cast<unsigned char>(packet->pBuffer[0])) {
    case kCheckPassed:
        CommitAudit();
        break;
    case kCheckApproved:
        AppMessageBox(this, IDS_ALREADY_APPROVED, IDS_PROMPT, MB_OK | MB_ICONWARNING);
        break;
    case kCheckAuditDone:
        AppMessageBox(this, FillUiText(LoadUiString(IDS_AUDIT_STEP_DONE), {QString::number(m_Record.StepNum)}),
                      LoadUiString(IDS_PROMPT), MB_OK | MB_ICONWARNING);
        break;
    case kCheckBadgeDone:
        AppMessageBox(this, FillUiText(LoadUiString(IDS_BADGE_STEP_DONE), {QString::number(m_Record.BadgeStepNum)}),
                      LoadUiString(IDS_PROMPT), MB_OK | MB_ICONWARNING);
        break;
    default:
        break;
    }
    return 0;
}

bool CFaxExpBar::PrepareStampedCopy(const UserInfo_s& user, QString& beside)
{
    beside.clear();
    const QString working = Preview()->GetFilePath();
    // A stored file that did not decipher is shown, and stamped, as it is: it is in place already.
    if (working.isEmpty() || IsSameFile(working, m_Record.StorePath))
        return true;
    const QString folder = QFileInfo(m_Record.StorePath).absolutePath();
    beside = CreateTimeStampFileIn(folder + QLatin1Char('/'), QStringLiteral(".tmp"));
    if (beside.isEmpty())
        return false;
    if (!CopyFileData(beside, working) || !EncryptFile(beside, user.LoginID)) {
        QFile::remove(beside);
        beside.clear();
        return false;
    }
    return true;
}

bool CFaxExpBar::PlaceStampedCopy(const QString& beside)
{
    if (beside.isEmpty())
        return true;
    if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(m_Record.StorePath).constData()) == 0)
        return true;
    QFile::remove(beside);
    return false;
}

int CFaxExpBar::AwaitGroup(unsigned int group)
{
    int fate = TakeGroupFate(group);
    if (fate != LW_GROUP_PENDING)
        return fate;
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
        fate = TakeGroupFate(group);
        if (fate != LW_GROUP_PENDING)
            wait.quit();
    });
    poll.start(kGroupPollMs);
    wait.exec();
    return fate;
}

void CFaxExpBar::CommitAudit()
{
    if (auto* reason = qobject_cast<QPlainTextEdit*>(DialogBuilder::Item(this, IDC_REASON)))
        m_strReason = reason->toPlainText();
    if (!Preview())
        return;
    if (!IsConnected()) {
        // The check's answer held on a connection now gone: offline the log-on is offered, and
        // Submit asks again on the new one.
        CanAskServerOrWarn(this);
        return;
    }
    // The server's yes holds for the connection it came by: the decision goes out on it or not at
    // all.
    const unsigned long long connection = ConnectionNumber();
    // The question and the wait for the decision to go out run loops of their own: the window is
    // not freed under them, and a window closed during the question decides nothing.
    const CWindowLoops::Guard loop(this);
    bool bAgree = false;
    if (m_bAuditStep) {
        if (m_pOpinion->currentIndex() < 0) {
            AppMessageBox(this, IDS_CHOOSE_OPINION, IDS_PROMPT, MB_OK | MB_ICONWARNING);
            return;
        }
        bAgree = m_pOpinion->currentText() == LoadUiString(IDS_AGREE);
    }
    const bool bAllSeals = HasRequiredSeals(m_arrBadgeIds, m_arrSeals);
    if (m_bBadgeStep && !bAllSeals
        && AppMessageBox(this, IDS_CONFIRM_NO_SEAL, IDS_PROMPT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (loop.Closed())
        return;
    // The connection may have ended while the question was open, and perhaps come back: the user
    // submits again, so that the server is asked anew on the connection the decision goes by.
    if (ConnectionNumber() != connection) {
        AppMessageBox(this, IDS_DECISION_NOT_SENT, IDS_PROMPT, MB_OK | MB_ICONWARNING);
        return;
    }
    const UserInfo_s user = CServer::GetUserInfo();
    QString stamped;
    if (!PrepareStampedCopy(user, stamped)) {
        AppMessageBox(this, IDS_NOT_STORED, IDS_PROMPT, MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<SealBadge_s*> seals;
    for (const auto& seal : m_arrSeals)
        seals.push_back(seal.get());
    const unsigned int group = BeginConnectionGroup(connection);
    if (m_bAuditStep) {
        Audit_s decision;
        decision.FaxID = m_Record.FaxID;
        decision.UserID = user.SUserID;
        decision.Agree = bAgree;
        decision.StepNum = m_Record.StepNum;
        decision.Remark = m_strReason;
        COPAudit::SendAudit(decision, seals, user, group);
    }
    if (m_bBadgeStep) {
        if (bAllSeals)
            bAgree = true;
        // The pane keeps the seals it asks for: a decision that does not go out is submitted again.
        QStringList required = m_arrBadgeIds;
        COPAudit::SendBadgeAudit(m_Record, m_strReason, user, seals, required, group);
    }
    // Decided is what the server can read: every frame of the decision written to the connection
    // its yes came by. Cut off with it (or never begun when the server had closed), nothing is
    // filed or stored and the user submits again.
    SetSending(true);
    const int fate = AwaitGroup(group);
    SetSending(false);
    if (fate != LW_GROUP_WRITTEN) {
        QFile::remove(stamped);
        if (fate == LW_GROUP_DROPPED)
            AppMessageBox(loop.Closed() ? nullptr : this, IDS_DECISION_NOT_SENT, IDS_PROMPT, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!PlaceStampedCopy(stamped))
        AppMessageBox(loop.Closed() ? nullptr : this, IDS_SENT_NOT_STORED, IDS_PROMPT, MB_OK | MB_ICONWARNING);
    if (!loop.Closed())
        QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
    MoveRecord(bAgree);
}

void CFaxExpBar::MoveRecord(bool bAgree)
{
    const int target = bAgree ? SystemFolder::Agreed : SystemFolder::Disagreed;
    const Record_s was = m_Record;
    FaxRecChange decided;
    FolderInf_s folder;
    if (CDBFolder::GetFolder(target, folder))
        decided.Set(&Record_s::FolderID, folder.FolderID);
    decided.SetSubTypeBits(2);
    decided.ApplyTo(m_Record);
    // The decision went: a move the database refuses is kept, made once it takes it, and read into
    // the record meanwhile, so the list shows it at once; the main window says why.
    if (CKeptWrites::ChangeFaxRec(m_Record.RecID, decided) == CDBFaxRec::CHANGE_NO_RECORD)
        return;
    CFaxManager::ListRemoveRec(&was);
    CFaxManager::UpdateTreeNum(was.FolderID);
    CFaxManager::UpdateTreeNum(m_Record.FolderID);
    CFaxManager::InsertRec(&m_Record);
}

void CFaxExpBar::resizeEvent(QResizeEvent* event)
{
    CFaxDetailsPane::resizeEvent(event);
    if (m_pAuditList && m_pOpinion) {
        QRect rc = m_pAuditList->geometry();
        rc.setRight(std::max(rc.left() + kHistoryMinWidth, m_pOpinion->geometry().right()));
        m_pAuditList->setGeometry(rc);
    }
}
