/*
 * Lets the user type or browse for the data folder and stores it in the preferences. OnInitDialog
 * fills the edit field from them, OnBrowse writes only to the field, and OnOK and OnApply both end
 * in ApplySettings, which checks the text and is the one place that stores it.
 */
#include "CPageFax.h"

#include "AppMessageBox.h"
#include "CPreferences.h"
#include "UiString.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum {
    IDC_STATIC_DBFOLDER = 2167,
    IDC_DBFOLDER = 2168,
    IDC_BROWSE = 2166,
};

enum : unsigned int {
    IDS_PAGE_FAX = 2169,
    IDS_CAPTION = 1647,
    IDS_DBFOLDER_CHANGED = 2171,
    IDS_DBFOLDER_NOT_ABSOLUTE = 40011,
};

} // namespace

const DialogTemplate& CPageFax::Template()
{
    static const DialogTemplate tmpl{
        IDD, 280, 236, IDS_PAGE_FAX, "MS Shell Dlg", 9,
        {
            {IDC_STATIC_DBFOLDER, DlgKind::Static, 2170, 10, 12, 200, 10},
            {IDC_DBFOLDER, DlgKind::Edit, 0, 10, 25, 236, 13},
            {IDC_BROWSE, DlgKind::PushButton, 0, 250, 25, 20, 13, 0, "..."},
        },
    };
    return tmpl;
}

CPageFax::CPageFax(QWidget* parent) : CMFCPropertyPage(Template(), parent)
{
    m_pDBFolder = static_cast<QLineEdit*>(GetDlgItem(IDC_DBFOLDER));
    // textChanged also fires for setText, so a folder picked in OnBrowse marks the page modified
    // without a call there.
    connect(m_pDBFolder, &QLineEdit::textChanged, this, [this] { SetModified(); });
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_BROWSE)), &QPushButton::clicked, this, &CPageFax::OnBrowse);
}

bool CPageFax::OnInitDialog()
{
    CMFCPropertyPage::OnInitDialog();
    m_pDBFolder->setText(GetPreferences()->m_strDBFolder);
    // The setText above may have marked the page modified, so this has to come after it.
    SetModified(false);
    return true;
}

void CPageFax::OnBrowse()
{
    QString folder = QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // A picked "/srv/fax" becomes "/srv/fax/", while the root "/" already ends in a slash and
    // stays as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_pDBFolder->setText(folder);
}

bool CPageFax::OnOK()
{
    return ApplySettings();
}

bool CPageFax::OnApply()
{
    return ApplySettings();
}

bool CPageFax::ApplySettings()
{
    CPreferences* prefs = GetPreferences();
    QString folder = m_pDBFolder->text();
    // An unchanged folder returns here, before the message about the change.
    if (folder == prefs->m_strDBFolder)
        return true;
    // A relative path (also "~/x", which no shell expands here) would name a folder below
    // whatever folder the program is started from.
    if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('/'))) {
        AppMessageBox(this, IDS_DBFOLDER_NOT_ABSOLUTE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        m_pDBFolder->setFocus();
        return false;
    }
    // An empty field stays empty: with a slash added it would name the root folder instead of the
    // default.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    AppMessageBox(this, IDS_DBFOLDER_CHANGED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    prefs->m_strDBFolder = folder;
    return true;
}
