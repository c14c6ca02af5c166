/*
 * Fills in the shared template chooser for footers: it supplies the control layout, the id table
 * and the reads from the footer table, while the base class runs the search, the list and the
 * preview. On top of that it keeps a page list with two radio buttons, whose state lives in
 * m_bAllPages. Opening runs the base set-up, then the page list, then the first search. OK checks
 * the template before the pages, and the caller reads m_nFooterID and m_vecPages after acceptance.
 */
#include "CDlgFooter.h"

#include "AppMessageBox.h"
#include "CDBFooter.h"
#include "CPageCheckList.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "CTransparentButton.h"
#include "CommonPaths.h"
#include "UiString.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

// The layout, the id table and the constructor's lookups share these numbers, so a control
// renumbered here stays consistent in all three.
enum {
    IDC_PAGES = 1260,
    IDC_PREVIEW = 1261,
    IDC_TEMPLATES = 1262,
    IDC_SEARCH = 1263,
    IDC_KIND = 1264,
    IDC_ATTRIBUTE = 1265,
    IDC_KEYWORD = 1266,
    IDC_ALL_PAGES = 1272,
    IDC_CHOSEN_PAGES = 1273,
};

enum : unsigned int {
    IDS_TITLE = 1634,
    IDS_CAPTION = 1647,
    IDS_NO_PAGE = 2003,
    IDS_NO_TEMPLATE = 2004,
    IDS_COLUMN_CHECK = 1989,
    IDS_COLUMN_PAGE = 1990,
};

// Filled by position, so the order must follow ChooserIds: six control ids, four headings, the
// texts for all, private and public, then the searchable columns. The type column (1998) has a
// heading but no search entry, because the kind combo already filters by it.
const CTemplateChooser::ChooserIds kIds = {
    IDC_TEMPLATES, IDC_ATTRIBUTE, IDC_KIND, IDC_KEYWORD, IDC_SEARCH, IDC_PREVIEW,
    {1996, 1997, 1998, 1999},
    2002, 2001, 2000,
    {{"FooterName", 1996}, {"FooterSubject", 1997}, {"Remark", 1999}},
};

constexpr int kPageColumnWidth = 40;

// Positional again: the values must stand in the order of TemplateRow's members, where a swap of
// two texts would still compile.
CTemplateChooser::TemplateRow RowOf(const FooterListInf_s& footer)
{
    return {footer.FooterID, footer.FooterName, footer.FooterSubject, footer.Type, footer.Remark, footer.FooterPath};
}

} // namespace

// The constructor casts the page list and the two radio buttons without a check, so the factories
// named for the Custom controls must go on creating those types.
const DialogTemplate& CDlgFooter::Template()
{
    static const DialogTemplate tmpl{
        IDD, 632, 387, IDS_TITLE, "MS Shell Dlg", 9,
        {
            {1486, DlgKind::Static, 1490, 4, 11, 88, 10},
            {IDC_KEYWORD, DlgKind::Edit, 0, 95, 9, 142, 12},
            {1487, DlgKind::Static, 1491, 238, 11, 52, 10},
            {IDC_ATTRIBUTE, DlgKind::ComboDropList, 0, 293, 9, 68, 13},
            {1488, DlgKind::Static, 1492, 365, 11, 60, 10},
            {IDC_KIND, DlgKind::ComboDropList, 0, 429, 9, 68, 13},
            {IDC_SEARCH, DlgKind::DefPushButton, 1493, 500, 7, 52, 16},
            {IDC_TEMPLATES, DlgKind::Custom, 0, 7, 23, 544, 57, 0, nullptr, CSortListCtrl::New},
            {IDC_PREVIEW, DlgKind::Picture, 0, 7, 83, 544, 293, DlgStyle::Hidden},
            {1489, DlgKind::GroupBox, 1494, 557, 3, 69, 326},
            {IDC_ALL_PAGES, DlgKind::Custom, 1495, 560, 13, 62, 10, DlgStyle::Group, nullptr,
             CTransparentButton<QRadioButton>::New},
            {IDC_CHOSEN_PAGES, DlgKind::Custom, 1496, 560, 25, 62, 10, 0, nullptr, CTransparentButton<QRadioButton>::New},
            {IDC_PAGES, DlgKind::Custom, 0, 560, 37, 63, 287, 0, nullptr, CPageCheckList::New},
            {IDOK, DlgKind::PushButton, 1497, 560, 334, 64, 20},
            {IDCANCEL, DlgKind::PushButton, 1498, 560, 356, 64, 20},
        },
    };
    return tmpl;
}

// The base constructor has already built the controls from Template(), which is why they can be
// looked up in the body.
CDlgFooter::CDlgFooter(int nPageCount, QWidget* parent)
    : CTemplateChooser(Template(), kIds, parent), m_nPageCount(nPageCount)
{
    m_wndPages = static_cast<CPageCheckList*>(GetDlgItem(IDC_PAGES));
    m_wndAll = static_cast<QAbstractButton*>(GetDlgItem(IDC_ALL_PAGES));
    m_wndChosen = static_cast<QAbstractButton*>(GetDlgItem(IDC_CHOSEN_PAGES));
    AddTransparentCtrl(IDC_ALL_PAGES);
    AddTransparentCtrl(IDC_CHOSEN_PAGES);
    connect(m_wndAll, &QAbstractButton::clicked, this, &CDlgFooter::OnAllPages);
    connect(m_wndChosen, &QAbstractButton::clicked, this, &CDlgFooter::OnChosenPages);
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgFooter::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

// The base call comes first because it fills the two combos; OnSearch returns at once while either
// has no current entry.
bool CDlgFooter::OnInitDialog()
{
    CTemplateChooser::OnInitDialog();
    m_wndPages->SetPages(LoadUiString(IDS_COLUMN_CHECK), LoadUiString(IDS_COLUMN_PAGE), m_nPageCount, false);
    m_wndPages->setColumnWidth(0, kPageColumnWidth);
    m_wndPages->setColumnWidth(1, kPageColumnWidth);
    m_wndAll->setChecked(m_bAllPages);
    // setChecked() does not emit clicked(), so the handler is called by hand to bring the page
    // list's enabled state into line.
    OnAllPages();
    OnSearch();
    setWindowTitle(LoadUiString(IDS_TITLE));
    return true;
}

// A failed read returns before anything is added to rows, and OnSearch then keeps the list it was
// showing.
bool CDlgFooter::ReadTemplates(const QString& column, const QString& pattern, QUERY_TYPE type,
                               std::vector<TemplateRow>& rows) const
{
    std::vector<FooterListInf_s> footers;
    if (!CDBFooter::GetFooters(footers, column, pattern, type))
        return false;
    for (const FooterListInf_s& footer : footers)
        rows.push_back(RowOf(footer));
    return true;
}

bool CDlgFooter::ReadTemplate(int nID, TemplateRow& row) const
{
    FooterListInf_s footer;
    if (!CDBFooter::GetFooter(nID, footer))
        return false;
    row = RowOf(footer);
    return true;
}

QString CDlgFooter::TemplateFolder() const
{
    return GetUserFootersDir(CServer::GetUserInfo());
}

// Reads the state of the "all" button instead of assuming it, so it serves a click on either radio
// button.
void CDlgFooter::OnAllPages()
{
    m_bAllPages = m_wndAll->isChecked();
    m_wndPages->setEnabled(!m_bAllPages);
}

void CDlgFooter::OnChosenPages()
{
    OnAllPages();
}

// Rows count from 0 and pages from 1: with three rows and all pages chosen the result is 1, 2, 3.
// The ticked list may be empty, which OnOK refuses.
std::vector<int> CDlgFooter::ChosenPages() const
{
    if (!m_bAllPages)
        return m_wndPages->TickedPages();
    std::vector<int> pages;
    for (int row = 0; row < m_wndPages->GetItemCount(); ++row)
        pages.push_back(row + 1);
    return pages;
}

void CDlgFooter::OnOK()
{
    int nID = 0;
    // With no row or several rows selected, OK does nothing and the dialog stays open; the message
    // below is for a selected row whose id is 0.
    if (!SelectedTemplate(nID))
        return;
    m_nFooterID = nID;
    if (m_nFooterID == 0) {
        AppMessageBox(this, IDS_NO_TEMPLATE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    const std::vector<int> pages = ChosenPages();
    if (pages.empty()) {
        AppMessageBox(this, IDS_NO_PAGE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // Stored only after both checks have passed, so a refused OK leaves the earlier page list in
    // place.
    m_vecPages = pages;
    accept();
}
