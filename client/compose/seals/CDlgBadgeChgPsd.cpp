/*
 * Asks for the old password, the new one and its repetition, and closes with OK only when all the
 * rules hold. The OK handler reads the three fields, makes sure that digests can be computed, and
 * has CheckPasswords name the first broken rule as a message and the field to correct. Nothing is
 * stored here beyond the dialog's members; accept() is what tells the caller to go on.
 */
#include "CDlgBadgeChgPsd.h"

#include "AppMessageBox.h"
#include "CDlgBadgePsd.h"
#include "CommonDigest.h"
#include "PartMissing.h"
#include "UiString.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_OLD_WRONG = 1799;
constexpr unsigned int IDS_OLD_LENGTH = 1800;
constexpr unsigned int IDS_NEW_LENGTH = 1801;
constexpr unsigned int IDS_REPEAT_DIFFERS = 1802;
constexpr unsigned int IDS_NEW_UNDIGESTIBLE = 40346;
} // namespace

// Static because the base class constructor needs the template before this object's members exist.
// It is built on the first call and shared by later dialogs.
const DialogTemplate& CDlgBadgeChgPsd::Template()
{
    static const DialogTemplate tmpl{
        IDD, 163, 89, 1626, "MS Shell Dlg", 9,
        {
            {1384, DlgKind::Static, 1387, 7, 10, 60, 10},
            {IDC_EDIT_OLD, DlgKind::Edit, 0, 70, 8, 86, 13, DlgStyle::Password},
            {1385, DlgKind::Static, 1388, 7, 28, 60, 10},
            {IDC_EDIT_NEW, DlgKind::Edit, 0, 70, 26, 86, 13, DlgStyle::Password},
            {1386, DlgKind::Static, 1389, 7, 46, 60, 10},
            {IDC_EDIT_REPEAT, DlgKind::Edit, 0, 70, 44, 86, 13, DlgStyle::Password},
            {IDOK, DlgKind::DefPushButton, 1390, 50, 68, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1391, 106, 68, 50, 14},
        },
    };
    return tmpl;
}

CDlgBadgeChgPsd::CDlgBadgeChgPsd(const QString& currentDigest, QWidget* parent)
    : CSkinDialog(Template(), parent)
    , m_strCurDigest(currentDigest)
{
    // OK goes through the checks instead of straight to accept(); Cancel closes without them.
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgBadgeChgPsd::OnBnClickedOk);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

// Works on its arguments alone and returns the first failure, so the order of the tests decides
// which message the user sees.
std::pair<unsigned int, int> CDlgBadgeChgPsd::CheckPasswords(const QString& currentDigest, const QString& oldPassword,
                                                             const QString& newPassword, const QString& repeat)
{
    // Compared exactly, letter case included. Coming first, it keeps the new password from being
    // judged until the old one is right.
    if (MD5String(oldPassword) != currentDigest)
        return {IDS_OLD_WRONG, IDC_EDIT_OLD};
    // Reached only with a matching digest, so an old password that is correct but of an invalid
    // length is still refused.
    if (!CDlgBadgePsd::IsPasswordLengthValid(oldPassword))
        return {IDS_OLD_LENGTH, IDC_EDIT_OLD};
    if (!CDlgBadgePsd::IsPasswordLengthValid(newPassword))
        return {IDS_NEW_LENGTH, IDC_EDIT_NEW};
    if (newPassword != repeat)
        return {IDS_REPEAT_DIFFERS, IDC_EDIT_REPEAT};
    // Its digest would be empty and the seal would refuse every password from then on.
    if (!CDlgBadgePsd::IsPasswordDigestible(newPassword))
        return {IDS_NEW_UNDIGESTIBLE, IDC_EDIT_NEW};
    // Message 0 stands for success.
    return {0, 0};
}

void CDlgBadgeChgPsd::OnBnClickedOk()
{
    m_strOld = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_OLD))->text();
    m_strNew = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NEW))->text();
    m_strRepeat = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_REPEAT))->text();
    // Without the cipher module no password digests, so the old one would read as wrong and the
    // new one as unfit for the code page: the user is told the part that is missing instead.
    if (!CipherModuleOrWarn(this))
        return;
    const auto [message, field] = CheckPasswords(m_strCurDigest, m_strOld, m_strNew, m_strRepeat);
    if (message == 0) {
        accept();
        return;
    }
    AppMessageBox(this, FillUiText(LoadUiString(message), {QString::number(CDlgBadgePsd::kMaxPassword)}),
                  LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    // The dialog stays open with the offending text selected, so typing replaces it.
    auto* edit = static_cast<QLineEdit*>(GetDlgItem(field));
    edit->setFocus();
    edit->selectAll();
}
