/*
 * Fills a fixed-order list with the approval steps of one fax and supplies the text for one step's
 * dialog. InsertColumns has to run before LoadHistory, because rows are aligned, sized and
 * coloured over the columns that exist. LoadHistory puts every row in at the top and keeps the
 * step's local record id in its first column. A double click is only signalled: the receiver finds
 * the selected row, takes its id with GetItemData and passes it to ReadStepText, which reads the
 * step from the database again.
 */
#include "CAuditListCtrl.h"

#include "ApprovalFlow.h"
#include "CDBAudit.h"
#include "CDBUser.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace {

struct AuditColumn {
    unsigned int heading;
    int width;
};
constexpr AuditColumn kColumns[] = {{1945, 55}, {1946, 50}, {1947, 50}, {1948, 50}, {1949, 50}, {1950, 50}, {1951, 110}};
constexpr int kStepColumn = 2;
constexpr unsigned int IDS_SEAL_STEP = 1954;
constexpr unsigned int IDS_AUDIT_STEP = 1955;
constexpr unsigned int IDS_AGREE = 1952;
constexpr unsigned int IDS_DISAGREE = 1953;

// A step counts as a seal step exactly when it carries a badge id other than 0.
QString StepKindText(const Audit_s& step)
{
    return LoadUiString(step.BadgeID != 0 ? IDS_SEAL_STEP : IDS_AUDIT_STEP);
}
} // namespace

CAuditListCtrl::CAuditListCtrl(QWidget* parent) : CReportList(parent)
{
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    // The remark takes what the other columns leave.
    header()->setStretchLastSection(true);
    header()->setDefaultAlignment(Qt::AlignCenter);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CAuditListCtrl::InsertColumns()
{
    QStringList headings;
    for (const AuditColumn& column : kColumns)
        headings << LoadUiString(column.heading);
    setColumnCount(int(headings.size()));
    setHeaderLabels(headings);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        setColumnWidth(c, FontScaledWidth(kColumns[c].width, font()));
}

// The texts must come in the order of kColumns. Inserting at index 0 turns the order round: the
// row added last is the one shown first.
void CAuditListCtrl::InsertStepRow(const QStringList& texts, int recId)
{
    auto* item = new QTreeWidgetItem(texts);
    for (int c = 0; c < columnCount(); ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    item->setData(0, Qt::UserRole, recId);
    insertTopLevelItem(0, item);
    // A name, a seal or a date is read whole or not at all: every column but the remark, which
    // takes what is left, grows to the widest text shown in it.
    for (int c = 0; c + 1 < columnCount(); ++c)
        setColumnWidth(c, std::max(columnWidth(c), sizeHintForColumn(c)));
    // The new row pushes the others down by one, which swaps even and odd, so the whole list is
    // coloured again and not just this row.
    ApplyCellLook();
}

// Gives 0 for a row that does not exist, the id that ReadStepText turns down.
int CAuditListCtrl::GetItemData(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// Several rows can be selected at once; the one nearest the top wins, whichever was clicked last.
int CAuditListCtrl::GetFirstSelectedRow() const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->isSelected())
            return row;
    return -1;
}

void CAuditListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first, so the selection is settled when the receiver of
    // DblClk reads it.
    CReportList::mouseDoubleClickEvent(event);
    // The pane tells an empty choice from a row by the selection, so beside the rows counts too.
    if (event->button() == Qt::LeftButton)
        emit DblClk();
}

void CAuditListCtrl::DeleteAllItems()
{
    clear();
}

QColor CAuditListCtrl::OnGetCellTextColor(int row, int)
{
    return row % 2 == 0 ? QColor(128, 37, 0) : QColor(0, 0, 0);
}

QColor CAuditListCtrl::OnGetCellBkColor(int row, int)
{
    return row % 2 == 0 ? QColor(253, 241, 249) : QColor(196, 238, 254);
}

bool CAuditListCtrl::OnGetCellFont(int row, int column)
{
    // Rows count from 0: of ten steps shown, the top four and the last keep the plain font in this
    // column.
    return column == kStepColumn && row >= 4 && row <= 8;
}

void CAuditListCtrl::ApplyCellLook()
{
    QFont bold = font();
    bold.setBold(true);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        for (int c = 0; c < columnCount(); ++c) {
            item->setForeground(c, OnGetCellTextColor(row, c));
            item->setBackground(c, OnGetCellBkColor(row, c));
            item->setFont(c, OnGetCellFont(row, c) ? bold : font());
        }
    }
}

// Replaces whatever the list showed. Steps read with StepNum 0, 1 and 2 appear from the top as 3,
// 2, 1; if the user of the middle one is unknown, the list shows 3 and 1 and the result is 2.
int CAuditListCtrl::LoadHistory(int faxId)
{
    DeleteAllItems();
    std::vector<Audit_s> steps;
    CDBAudit::GetAudit(faxId, steps);
    int rows = 0;
    for (const Audit_s& step : steps) {
        UserInfo_s user;
        // A step of a user this client does not know is left out.
        if (!CDBUser::GetLocalUser(step.UserID, user))
            continue;
        InsertStepRow({user.SUserName, StepKindText(step), QString::number(step.StepNum + 1),
                       LoadUiString(step.Agree ? IDS_AGREE : IDS_DISAGREE), GetBadgeNameById(step.BadgeID), step.Data,
                       step.Remark},
                      step.RecID);
        ++rows;
    }
    return rows;
}

bool CAuditListCtrl::ReadStepText(int recId, AuditStepText& text)
{
    Audit_s step;
    UserInfo_s user;
    // The order matters: the user can be looked up only after the step has been read, since its
    // UserID comes from there. On failure text is left as it was.
    if (recId == 0 || !CDBAudit::GetAuditByRecID(recId, step) || !CDBUser::GetLocalUser(step.UserID, user))
        return false;
    text.strUserName = user.SUserName;
    text.strKind = StepKindText(step);
    text.nStep = step.StepNum + 1;
    text.bAgree = step.Agree;
    // Agreeing to a step without a seal sets bAgree but not this flag.
    text.bSealAgree = step.BadgeID != 0 && step.Agree;
    text.strSeal = GetBadgeNameById(step.BadgeID);
    text.strData = step.Data;
    text.strRemark = step.Remark;
    return true;
}
