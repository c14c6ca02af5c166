/*
 * Shows a one-line editor for a subject; m_strTitle goes into the field at initialisation and
 * comes back out on OK, so the caller reads the result there.
 */
#include "CDlgFaxTitle.h"

#include "MsgBox.h"
#include "UiString.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

enum { IDC_TITLE = 1211, IDC_LABEL = 1483 };
enum : unsigned int { IDS_TITLE = 1633, IDS_LABEL = 1485, IDS_OK = 1484 };

} // namespace

const DialogTemplate& CDlgFaxTitle::Template()
{
    static const DialogTemplate tmpl{
        IDD, 249, 49, IDS_TITLE, "MS Shell Dlg", 9,
        {
            {IDC_STATIC, DlgKind::GroupBox, 0, 7, 4, 235, 35},
            {IDC_LABEL, DlgKind::Static, IDS_LABEL, 10, 17, 55, 10},
            {IDC_TITLE, DlgKind::Edit, 0, 67, 14, 131, 16},
            {IDOK, DlgKind::DefPushButton, IDS_OK, 200, 13, 39, 17},
        },
    };
    return tmpl;
}

CDlgFaxTitle::CDlgFaxTitle(const QString& strTitle, QWidget* parent)
    : CSkinDialog(Template(), parent), m_strTitle(strTitle)
{
    // The cast relies on the template declaring IDC_TITLE as an Edit; the two have to change
    // together.
    m_wndTitle = static_cast<QLineEdit*>(GetDlgItem(IDC_TITLE));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgFaxTitle::OnOK);
}

bool CDlgFaxTitle::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_wndTitle->setText(m_strTitle);
    setWindowTitle(LoadUiString(IDS_TITLE));
    GetDlgItem(IDC_LABEL)->setProperty("text", LoadUiString(IDS_LABEL));
    GetDlgItem(IDOK)->setProperty("text", LoadUiString(IDS_OK));
    return true;
}

void CDlgFaxTitle::OnOK()
{
    // Copied before accept() ends the dialog. Cancelling does not come through here, so the given
    // subject then stays.
    m_strTitle = m_wndTitle->text();
    accept();
}
