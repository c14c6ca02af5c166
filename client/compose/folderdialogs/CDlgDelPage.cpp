/*
 * Lets the user tick pages of a fax, either to keep or to delete them; m_bSaveMode selects the
 * title, the initial ticks and the refusal text. The constructor wires the controls, OnInitDialog
 * fills the list from the page count, and OnOK copies the ticked numbers to m_arrPages before
 * closing. GetCheckedPages shows the ticks of the moment, GetPages the confirmed result.
 */
#include "CDlgDelPage.h"

#include "AppMessageBox.h"
#include "CPageCheckList.h"
#include "CTransparentButton.h"
#include "UiString.h"

#include <QPushButton>

namespace {

enum {
    IDC_LIST_PAGES = 1260,
    IDC_CHECK_ALL = 2164,
};

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_TITLE_DELETE = 1631,
    IDS_TITLE_SAVE = 2163,
    IDS_COLUMN_CHECK = 1989,
    IDS_COLUMN_PAGE = 1990,
    IDS_NO_PAGE_TO_DELETE = 1991,
    IDS_NO_PAGE_TO_SAVE = 2162,
};

constexpr int kCheckColumnWidth = 50;
constexpr int kPageColumnWidth = 70;

} // namespace

const DialogTemplate& CDlgDelPage::Template()
{
    // Built at the first call and shared by later dialogs, so it holds nothing that depends on the
    // mode.
    static const DialogTemplate tmpl{
        IDD, 150, 200, IDS_TITLE_DELETE, "MS Shell Dlg", 9,
        {
            {IDC_LIST_PAGES, DlgKind::Custom, 0, 8, 8, 134, 160, 0, nullptr, CPageCheckList::New},
            {IDC_CHECK_ALL, DlgKind::Custom, 2165, 8, 180, 36, 12, 0, nullptr, CTransparentButton<QCheckBox>::New},
            {IDOK, DlgKind::DefPushButton, 1457, 48, 178, 45, 14},
            {IDCANCEL, DlgKind::PushButton, 1458, 97, 178, 45, 14},
        },
    };
    return tmpl;
}

CDlgDelPage::CDlgDelPage(int pageCount, bool saveMode, QWidget* parent)
    : CSkinDialog(Template(), parent), m_nPageCount(pageCount), m_bSaveMode(saveMode)
{
    m_list = static_cast<CPageCheckList*>(GetDlgItem(IDC_LIST_PAGES));
    m_checkAll = static_cast<QAbstractButton*>(GetDlgItem(IDC_CHECK_ALL));
    AddTransparentCtrl(IDC_CHECK_ALL);
    // Tied to clicked, which Qt emits for a user's click but not for setChecked, so setting the
    // box from code leaves the rows alone.
    connect(m_checkAll, &QAbstractButton::clicked, this, &CDlgDelPage::OnSelectAll);
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgDelPage::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgDelPage::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_list->SetPages(LoadUiString(IDS_COLUMN_CHECK), LoadUiString(IDS_COLUMN_PAGE), m_nPageCount, m_bSaveMode);
    m_list->setColumnWidth(0, kCheckColumnWidth);
    m_list->setColumnWidth(1, kPageColumnWidth);
    m_checkAll->setChecked(true);
    // The template carries the delete title; save mode replaces it here.
    setWindowTitle(LoadUiString(m_bSaveMode ? IDS_TITLE_SAVE : IDS_TITLE_DELETE));
    return true;
}

void CDlgDelPage::OnSelectAll()
{
    m_list->SetAllTicked(m_checkAll->isChecked());
}

std::vector<int> CDlgDelPage::GetCheckedPages() const
{
    return m_list->TickedPages();
}

void CDlgDelPage::OnOK()
{
    const std::vector<int> pages = GetCheckedPages();
    // No tick at all is refused and the dialog stays open. With the first and third rows ticked,
    // pages holds 1 and 3.
    if (pages.empty()) {
        AppMessageBox(this, m_bSaveMode ? IDS_NO_PAGE_TO_SAVE : IDS_NO_PAGE_TO_DELETE, IDS_CAPTION,
                      MB_OK | MB_ICONWARNING);
        return;
    }
    m_arrPages.insert(m_arrPages.end(), pages.begin(), pages.end());
    accept();
}
