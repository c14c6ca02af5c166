/*
 * Shows the fax channels' states in a list that is filled from the local channel table. Showing
 * the dialog forces a refresh; later calls of RefreshChannels read the table again and hand the
 * states to ShowChannels, which updates rows in place. The RecordID kept as a row's item data ties
 * table and list together.
 */
#include "CDlgChStatus.h"

#include "CDBChStatus.h"
#include "CSortListCtrl.h"
#include "Records.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QHeaderView>

namespace {

enum { IDC_LIST_CHANNELS = 2214 };

enum : unsigned int {
    IDS_TITLE = 2217,
    IDS_FAX = 2221,
    IDS_PHONE = 2222,
};

struct Column {
    unsigned int heading;
    int width;
};
// Heading string and unscaled width of each column, in the order in which RowTexts returns the
// cells; a change to one needs the same change in the other.
constexpr Column kColumns[] = {{2215, 50}, {2223, 50}, {2220, 60}, {2216, 140}, {2218, 60}, {2219, 50}};

} // namespace

const DialogTemplate& CDlgChStatus::Template()
{
    static const DialogTemplate tmpl{
        IDD, 291, 222, IDS_TITLE, "MS Shell Dlg", 9,
        {
            {IDC_LIST_CHANNELS, DlgKind::Custom, 0, 0, 0, 291, 222, 0, nullptr, CSortListCtrl::New},
        },
    };
    return tmpl;
}

CDlgChStatus::CDlgChStatus(QWidget* parent) : CSkinDialog(Template(), parent)
{
    setModal(false);
    m_wndList = static_cast<CSortListCtrl*>(GetDlgItem(IDC_LIST_CHANNELS));
}

bool CDlgChStatus::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    QStringList headings;
    for (const Column& column : kColumns)
        headings << LoadUiString(column.heading);
    m_wndList->setColumnCount(int(std::size(kColumns)));
    m_wndList->setHeaderLabels(headings);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        m_wndList->setColumnWidth(i, FontScaledWidth(kColumns[i].width, m_wndList->font()));
    m_wndList->header()->setDefaultAlignment(Qt::AlignLeft);
    m_wndList->header()->setStretchLastSection(false);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    setWindowTitle(LoadUiString(IDS_TITLE));
    return true;
}

void CDlgChStatus::showEvent(QShowEvent* event)
{
    CSkinDialog::showEvent(event);
    // Forced, so that the fill does not depend on the visibility test.
    RefreshChannels(true);
}

QStringList CDlgChStatus::RowTexts(const ChStatus_s& status)
{
    // Type 0 reads as fax, any other value as phone.
    return {QString::number(status.ChID), status.CardID, LoadUiString(status.chType != 0 ? IDS_PHONE : IDS_FAX),
            status.ChStatus, status.ChNumber, status.DTMF};
}

int CDlgChStatus::FindRow(int nRecordID) const
{
    for (int row = 0; row < m_wndList->GetItemCount(); ++row)
        if (m_wndList->GetItemData(row) == nRecordID)
            return row;
    return -1;
}

void CDlgChStatus::RefreshChannels(bool bForce)
{
    if (!bForce && !isVisible())
        return;
    // When the read fails, the rows already shown stay as they are.
    std::vector<ChStatus_s> states;
    if (CDBChStatus::GetChStatus(states))
        ShowChannels(states);
}

void CDlgChStatus::ShowChannels(const std::vector<ChStatus_s>& states)
{
    for (const ChStatus_s& status : states) {
        int row = FindRow(status.RecordID);
        // A new row must carry its id, or the next refresh would append it again. On an empty
        // list, ids 7, 9, 7 give two rows, the third state overwriting the first row.
        if (row < 0) {
            row = m_wndList->InsertItem(m_wndList->GetItemCount(), QString());
            m_wndList->SetItemDataEx(row, status.RecordID);
        }
        const QStringList texts = RowTexts(status);
        for (int column = 0; column < texts.size(); ++column)
            m_wndList->SetItemText(row, column, texts[column]);
    }
}
