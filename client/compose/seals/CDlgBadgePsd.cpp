/*
 * Takes a password from a masked field and closes with OK only if its length is allowed and it can
 * be digested. OnOK runs both tests, each also offered as a static method, and on failure tells
 * which one failed and keeps the dialog open. The text is left in m_strPassword for the caller,
 * who makes the digest.
 */
#include "CDlgBadgePsd.h"

#include "AppMessageBox.h"
#include "CommonDigest.h"
#include "MsgBox.h"
#include "PartMissing.h"
#include "UiString.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
enum {
    IDC_EDIT_PASSWORD = 1247,
    IDC_LABEL_PASSWORD = 1354,
};
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_PASSWORD_LENGTH = 1807;
constexpr unsigned int IDS_PASSWORD_UNDIGESTIBLE = 40346;
} // namespace

const DialogTemplate& CDlgBadgePsd::Template()
{
    static const DialogTemplate tmpl{
        IDD, 151, 51, 1623, "MS Shell Dlg", 9,
        {
            {IDC_LABEL_PASSWORD, DlgKind::Static, 1355, 7, 10, 30, 10},
            {IDC_EDIT_PASSWORD, DlgKind::Edit, 0, 40, 8, 104, 13, DlgStyle::Password},
            {IDOK, DlgKind::DefPushButton, 1356, 40, 30, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1357, 94, 30, 50, 14},
        },
    };
    return tmpl;
}

CDlgBadgePsd::CDlgBadgePsd(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_editPassword = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_PASSWORD));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgBadgePsd::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgBadgePsd::IsPasswordLengthValid(const QString& password)
{
    // The size is counted in UTF-16 units: 20 pass and 21 fail, and a character outside the basic
    // plane counts as two.
    return !password.isEmpty() && password.size() <= kMaxPassword;
}

bool CDlgBadgePsd::IsPasswordDigestible(const QString& password)
{
    bool ok = false;
    // The digest itself is thrown away; what matters is the flag MD5String sets.
    MD5String(password, ok);
    return ok;
}

void CDlgBadgePsd::OnOK()
{
    // Stored before the tests, so after a refusal it holds the refused text. Callers should read
    // it only when exec returned Accepted.
    m_strPassword = m_editPassword->text();
    // Without the cipher module no password digests: that is a missing part, not the code page.
    if (!CipherModuleOrWarn(this))
        return;
    // Kept in a variable because it also picks the message below. An empty or overlong password is
    // not digested at all.
    const bool lengthValid = IsPasswordLengthValid(m_strPassword);
    if (lengthValid && IsPasswordDigestible(m_strPassword)) {
        accept();
        return;
    }
    if (lengthValid)
        AppMessageBox(this, IDS_PASSWORD_UNDIGESTIBLE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    else
        AppMessageBox(this, FillUiText(LoadUiString(IDS_PASSWORD_LENGTH), {QString::number(kMaxPassword)}),
                      LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    // With the whole text selected, the next key typed replaces the refused password.
    m_editPassword->setFocus();
    m_editPassword->selectAll();
}
