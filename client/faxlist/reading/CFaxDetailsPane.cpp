/*
 * Builds a pane from a dialog template, colours its fields, fills them from a record and keeps two
 * columns in place as the pane is resized. A derived pane supplies the template and a Layout
 * naming its own controls, calls InitDetails once the pane has its built size, and then
 * ShowDetails for a record. Controls are looked up by id each time and skipped when the template
 * lacks them, so a pane may leave some out. A double click in the history comes back here and
 * opens the step through the shared window table.
 */
#include "CFaxDetailsPane.h"

#include "AppMessageBox.h"
#include "ApprovalFlow.h"
#include "CAuditListCtrl.h"
#include "DialogBuilder.h"
#include "FaxListWindows.h"
#include "RecipientList.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr unsigned int IDS_PROMPT = 1647;
constexpr unsigned int IDS_ALWAYS_VALID = 1740;
constexpr unsigned int IDS_SELECT_RECORD = 1918;

const QColor kCtrlColor(189, 219, 255);
const QColor kPaneColor(214, 230, 250);

// These get both the light blue colour and the layout's focus policy; the controls in moreColoured
// get the colour only.
constexpr int kDetails[] = {
    CFaxDetailsPane::IDC_AUDIT,        CFaxDetailsPane::IDC_LABEL_SENDER,   CFaxDetailsPane::IDC_LABEL_TARGET,
    CFaxDetailsPane::IDC_LABEL_CC,     CFaxDetailsPane::IDC_LABEL_AUDIT,    CFaxDetailsPane::IDC_LABEL_BADGE,
    CFaxDetailsPane::IDC_LABEL_TITLE,  CFaxDetailsPane::IDC_LABEL_REMARK,   CFaxDetailsPane::IDC_SENDER,
    CFaxDetailsPane::IDC_TARGET,       CFaxDetailsPane::IDC_CC,             CFaxDetailsPane::IDC_TITLE,
    CFaxDetailsPane::IDC_REMARK,       CFaxDetailsPane::IDC_SENDTIME,       CFaxDetailsPane::IDC_CHECKTIME,
    CFaxDetailsPane::IDC_BADGE,        CFaxDetailsPane::IDC_LABEL_SENDTIME, CFaxDetailsPane::IDC_LABEL_CHECKTIME,
    CFaxDetailsPane::IDC_LABEL_HISTORY};
// Only the right edge of these fields follows the pane's width; their left edge stays where the
// template put it.
constexpr int kStretchedValues[] = {CFaxDetailsPane::IDC_SENDER, CFaxDetailsPane::IDC_TARGET,
                                    CFaxDetailsPane::IDC_CC,     CFaxDetailsPane::IDC_TITLE,
                                    CFaxDetailsPane::IDC_REMARK, CFaxDetailsPane::IDC_AUDIT,
                                    CFaxDetailsPane::IDC_BADGE};
constexpr int kValueGap = 30;
constexpr int kRightValueOffset = 120;

// Both roles are set because a widget may fill its background from Base, as line edits do, or from
// Window.
void Colour(QWidget* ctrl)
{
    QPalette palette = ctrl->palette();
    palette.setColor(QPalette::Base, kCtrlColor);
    palette.setColor(QPalette::Window, kCtrlColor);
    ctrl->setPalette(palette);
}

} // namespace

QWidget* CFaxDetailsPane::CreateAuditList(QWidget* parent)
{
    return new CAuditListCtrl(parent);
}

CFaxDetailsPane::CFaxDetailsPane(const DialogTemplate& tmpl, Layout layout, QWidget* parent)
    : QDialog(parent)
    , m_layout(std::move(layout))
{
    // QDialog makes itself a separate window by default; plain widget flags let the pane sit
    // inside its parent.
    setWindowFlags(Qt::Widget);
    DialogBuilder::Build(this, tmpl);
    // Stays null when the template has no history control of this class, hence the tests before
    // each use.
    m_pAuditList = qobject_cast<CAuditListCtrl*>(DialogBuilder::Item(this, IDC_HISTORY));
    for (int nID : kDetails)
        if (QWidget* ctrl = DialogBuilder::Item(this, nID)) {
            Colour(ctrl);
            ctrl->setFocusPolicy(m_layout.detailsFocus);
        }
    for (int nID : m_layout.moreColoured)
        if (QWidget* ctrl = DialogBuilder::Item(this, nID))
            Colour(ctrl);
    if (m_pAuditList)
        connect(m_pAuditList, &CAuditListCtrl::DblClk, this, &CFaxDetailsPane::OnAuditDblClk);
}

void CFaxDetailsPane::InitDetails()
{
    // Takes the present size as the minimum, so this must run before anything enlarges the pane.
    // The columns must exist before history rows are added, and the caches must be loaded before
    // ShowDetails looks names up in them.
    setMinimumSize(size());
    if (m_pAuditList) {
        m_pAuditList->InsertColumns();
        m_pAuditList->update();
    }
    m_caches.Load();
}

void CFaxDetailsPane::SetValue(int nID, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(DialogBuilder::Item(this, nID))) {
        edit->setText(text);
        // Setting the text leaves the cursor at its end, which would scroll a long value so that
        // its beginning is hidden.
        edit->setCursorPosition(0);
    }
}

// An empty result can mean an empty field, a missing control or one that is not a line edit.
QString CFaxDetailsPane::ValueText(int nID) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(DialogBuilder::Item(this, nID));
    return edit ? edit->text() : QString();
}

void CFaxDetailsPane::ShowDetails(const Record_s& rec)
{
    SetValue(IDC_SENDER, NumberListToRecipients(m_caches.users, m_caches.contacts, rec.SendNum));
    SetValue(IDC_TARGET, NumberListToRecipients(m_caches.users, m_caches.contacts, rec.TargetNum));
    SetValue(IDC_CC, NumberListToRecipients(m_caches.users, m_caches.contacts, rec.CCNum));
    SetValue(IDC_AUDIT, AuditFlowToDisplay(m_caches.users, rec.CheckExp));
    SetValue(IDC_BADGE, BadgeFlowToDisplay(m_caches.badges, m_caches.users, rec.BadgeExp));
    SetValue(IDC_SENDTIME, rec.SendTime);
    // An approval without a time limit shows the fixed text, whatever CheckTime holds.
    SetValue(IDC_CHECKTIME, rec.AuditAlwaysEnable ? LoadUiString(IDS_ALWAYS_VALID) : rec.CheckTime);
    SetValue(IDC_TITLE, rec.Title);
    SetValue(IDC_REMARK, rec.Remark);
}

void CFaxDetailsPane::OnAuditDblClk()
{
    // Without a history list the row is -1 too, so the user gets the same message as with nothing
    // selected.
    const int row = m_pAuditList ? m_pAuditList->GetFirstSelectedRow() : -1;
    if (row < 0) {
        AppMessageBox(this, IDS_SELECT_RECORD, IDS_PROMPT, MB_OK | MB_ICONWARNING);
        return;
    }
    const FaxListWindows& windows = GetFaxListWindows();
    AuditStepText text;
    // The dialog entry is tested first, so no step is read from the database when there is nothing
    // to show it. A step that can no longer be read opens nothing.
    if (windows.showAuditStep && CAuditListCtrl::ReadStepText(m_pAuditList->GetItemData(row), text))
        windows.showAuditStep(this, text);
}

void CFaxDetailsPane::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // With a pane 800 wide and unscaled distances, half is 400. The left values then end at pixel
    // 369, as QRect's right edge is inclusive, which leaves 30 pixels free; the right labels start
    // at 400 and the right values at 520.
    const int half = event->size().width() / 2;
    for (int nID : kStretchedValues)
        if (QWidget* ctrl = DialogBuilder::Item(this, nID)) {
            QRect rc = ctrl->geometry();
            rc.setRight(half - FontScaledWidth(kValueGap, font()) - 1);
            ctrl->setGeometry(rc);
        }
    // Controls of the right column are moved without changing their width.
    for (int nID : m_layout.rightLabels)
        if (QWidget* ctrl = DialogBuilder::Item(this, nID))
            ctrl->move(half, ctrl->y());
    for (int nID : m_layout.rightValues)
        if (QWidget* ctrl = DialogBuilder::Item(this, nID))
            ctrl->move(half + FontScaledWidth(kRightValueOffset, font()), ctrl->y());
}

void CFaxDetailsPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kPaneColor);
}
