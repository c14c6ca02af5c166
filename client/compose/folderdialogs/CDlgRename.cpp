/*
 * Edits one string, m_strName, which carries the old name in and the new one out; OnInitDialog
 * copies it to the edit and OnOK copies it back.
 */
#include "CDlgRename.h"

#include "MsgBox.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
enum {
    IDC_EDIT_NAME = 2122,
    IDC_STATIC_NAME = 2123,
};
} // namespace

const DialogTemplate& CDlgRename::Template()
{
    static const DialogTemplate tmpl{
        IDD, 186, 62, 2125, "MS Shell Dlg", 9,
        {
            {IDC_STATIC_NAME, DlgKind::Static, 2126, 8, 12, 40, 10},
            {IDC_EDIT_NAME, DlgKind::Edit, 0, 50, 10, 128, 13},
            {IDOK, DlgKind::DefPushButton, 2124, 74, 38, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 2127, 128, 38, 50, 14},
        },
    };
    return tmpl;
}

CDlgRename::CDlgRename(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_editName = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NAME));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgRename::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgRename::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_editName->setText(m_strName);
    // With the whole name selected, the first key typed replaces it.
    m_editName->selectAll();
    update();
    return true;
}

void CDlgRename::OnOK()
{
    update();
    // Any text is taken, an empty or unchanged one too. Cancel does not come here, so the member
    // then keeps the old name.
    m_strName = m_editName->text();
    accept();
}
