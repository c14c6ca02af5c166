/*
 * Puts the shared CServerFields controls into a small dialog of their own with OK and Cancel. The
 * fields are filled from the preferences on initialization and written back on OK; checking them
 * is left entirely to CServerFields::Store.
 */
#include "CDlgConfig.h"

#include "CPreferences.h"
#include "MsgBox.h"

#include <QPushButton>

namespace {

enum { IDC_GROUP_SERVER = 1400 };

DialogTemplate MakeTemplate()
{
    DialogTemplate tmpl{CDlgConfig::IDD, 200, 110, 1628, "MS Shell Dlg", 9, CServerFields::Items(IDC_GROUP_SERVER, 1401)};
    tmpl.items.push_back({IDOK, DlgKind::DefPushButton, 1404, 82, 88, 50, 15});
    tmpl.items.push_back({IDCANCEL, DlgKind::PushButton, 1405, 140, 88, 50, 15});
    return tmpl;
}

} // namespace

const DialogTemplate& CDlgConfig::Template()
{
    static const DialogTemplate tmpl = MakeTemplate();
    return tmpl;
}

// m_fields looks up its controls through this dialog, so it depends on the base class being
// constructed from the template first.
CDlgConfig::CDlgConfig(QWidget* parent) : CSkinDialog(Template(), parent), m_fields(this)
{
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgConfig::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgConfig::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_fields.Load(*GetPreferences());
    return true;
}

void CDlgConfig::OnOK()
{
    // A refused value keeps the dialog open, with the focus on the field to correct.
    if (m_fields.Store(*GetPreferences()))
        accept();
}
