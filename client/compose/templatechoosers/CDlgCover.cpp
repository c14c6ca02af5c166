/*
 * Lets the user pick a cover from a searchable list with a preview and hands its id over in
 * m_nCoverID. The base class CTemplateChooser gets the control and text ids through kIds, and its
 * data through the overrides for a list of covers, a single cover and their folder. Both reads
 * bring database rows into the same TemplateRow shape through RowOf.
 */
#include "CDlgCover.h"

#include "AppMessageBox.h"
#include "CDBCover.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "CommonPaths.h"
#include "UiString.h"

#include <QPushButton>

namespace {

enum {
    IDC_KEYWORD = 1267,
    IDC_ATTRIBUTE = 1268,
    IDC_KIND = 1269,
    IDC_SEARCH = 1270,
    IDC_COVERS = 1271,
    IDC_PREVIEW = 1274,
};

enum : unsigned int {
    IDS_TITLE = 1630,
    IDS_CAPTION = 1647,
    IDS_NO_COVER = 2012,
};

// The initialiser is positional, so the entries must keep the order of the fields in ChooserIds.
// The last group pairs column names with text ids; 2007 has no pair there.
const CTemplateChooser::ChooserIds kIds = {
    IDC_COVERS, IDC_ATTRIBUTE, IDC_KIND, IDC_KEYWORD, IDC_SEARCH, IDC_PREVIEW,
    {2005, 2006, 2007, 2008},
    2011, 2010, 2009,
    {{"CoverName", 2005}, {"CoverSubject", 2006}, {"Remark", 2008}},
};

CTemplateChooser::TemplateRow RowOf(const CoverListInf_s& cover)
{
    return {cover.CoverID, cover.CoverName, cover.CoverSubject, cover.Type, cover.Remark, cover.CoverPath};
}

} // namespace

// Built on the first call and shared by later dialogs. Search is the default button here, not OK.
const DialogTemplate& CDlgCover::Template()
{
    // The search row above the list and the preview below it, as the header-footer chooser
    // has them, with OK and Cancel under the preview.
    static const DialogTemplate tmpl{
        IDD, 560, 387, IDS_TITLE, "MS Shell Dlg", 9,
        {
            {1448, DlgKind::Static, 1451, 4, 11, 40, 10},
            {IDC_KEYWORD, DlgKind::Edit, 0, 46, 9, 142, 12},
            {1449, DlgKind::Static, 1452, 196, 11, 30, 10},
            {IDC_ATTRIBUTE, DlgKind::ComboDropList, 0, 228, 9, 68, 13},
            {1450, DlgKind::Static, 1453, 304, 11, 30, 10},
            {IDC_KIND, DlgKind::ComboDropList, 0, 336, 9, 68, 13},
            {IDC_SEARCH, DlgKind::DefPushButton, 1454, 412, 7, 52, 16},
            {IDC_COVERS, DlgKind::Custom, 0, 7, 27, 546, 57, 0, nullptr, CSortListCtrl::New},
            {IDC_PREVIEW, DlgKind::Picture, 0, 7, 88, 546, 270, DlgStyle::Hidden},
            {IDOK, DlgKind::PushButton, 1455, 431, 364, 58, 17},
            {IDCANCEL, DlgKind::PushButton, 1456, 495, 364, 58, 17},
        },
    };
    return tmpl;
}

CDlgCover::CDlgCover(QWidget* parent) : CTemplateChooser(Template(), kIds, parent)
{
    // OK goes to this class's own slot so that the selection is tested before the dialog closes;
    // Cancel rejects at once.
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgCover::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgCover::OnInitDialog()
{
    CTemplateChooser::OnInitDialog();
    // Runs once the base is initialised, so the first search needs no click.
    OnSearch();
    setWindowTitle(LoadUiString(IDS_TITLE));
    return true;
}

bool CDlgCover::ReadTemplates(const QString& column, const QString& pattern, QUERY_TYPE type,
                              std::vector<TemplateRow>& rows) const
{
    std::vector<CoverListInf_s> covers;
    // A failed read leaves rows as it was; a good one appends to it without clearing it.
    if (!CDBCover::GetCovers(covers, column, pattern, type))
        return false;
    for (const CoverListInf_s& cover : covers)
        rows.push_back(RowOf(cover));
    return true;
}

bool CDlgCover::ReadTemplate(int nID, TemplateRow& row) const
{
    CoverListInf_s cover;
    if (!CDBCover::GetCover(nID, cover))
        return false;
    row = RowOf(cover);
    return true;
}

QString CDlgCover::TemplateFolder() const
{
    return GetUserCoversDir(CServer::GetUserInfo());
}

void CDlgCover::OnOK()
{
    int nID = 0;
    // An id of 0 counts as no selection. The dialog then stays open and m_nCoverID keeps its
    // value.
    if (!SelectedTemplate(nID) || nID == 0) {
        AppMessageBox(this, IDS_NO_COVER, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    m_nCoverID = nID;
    accept();
}
