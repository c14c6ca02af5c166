/*
 * Shows one approval entry in fields the user cannot change. The caller fills the public members
 * first; OnInitDialog then copies them into the controls, and nothing is copied back. A member
 * changed after that does not reach the screen.
 */
#include "CDlgAudit.h"

#include "CTransparentButton.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr unsigned kReadOnly = DlgStyle::ReadOnly;

// Factory the template hands to its two Custom items, so that they become real QCheckBox objects,
// which OnInitDialog relies on when it casts them.
QWidget* CreateCheckBox(QWidget* parent)
{
    return CTransparentButton<QCheckBox>::New(parent);
}
} // namespace

const DialogTemplate& CDlgAudit::Template()
{
    // Built on the first call and shared by later ones. The check boxes are disabled because
    // QCheckBox has no read-only state as the edits do.
    static const DialogTemplate tmpl{
        IDD, 287, 142, 1621, "MS Shell Dlg", 9,
        {
            {1327, DlgKind::Static, 1328, 7, 10, 36, 10},
            {IDC_NAME, DlgKind::Edit, 0, 45, 8, 95, 13, kReadOnly},
            {1329, DlgKind::Static, 1330, 150, 10, 36, 10},
            {IDC_KIND, DlgKind::Edit, 0, 190, 8, 90, 13, kReadOnly},
            {1331, DlgKind::Static, 1335, 7, 28, 36, 10},
            {IDC_STEP, DlgKind::Edit, 0, 45, 26, 95, 13, kReadOnly},
            {1333, DlgKind::Static, 1337, 150, 28, 36, 10},
            {IDC_BADGE_NAME, DlgKind::Edit, 0, 190, 26, 90, 13, kReadOnly},
            {1334, DlgKind::Static, 1338, 7, 46, 36, 10},
            {IDC_DATE, DlgKind::Edit, 0, 45, 44, 95, 13, kReadOnly},
            {IDC_AGREED, DlgKind::Custom, 1339, 150, 46, 55, 10, DlgStyle::Disabled, nullptr, CreateCheckBox},
            {IDC_SEALED, DlgKind::Custom, 1340, 210, 46, 60, 10, DlgStyle::Disabled, nullptr, CreateCheckBox},
            {1332, DlgKind::Static, 1336, 7, 64, 36, 10},
            {IDC_REMARK, DlgKind::Edit, 0, 45, 62, 235, 55, kReadOnly | DlgStyle::Multiline},
            {IDCANCEL, DlgKind::DefPushButton, 2024, 230, 122, 50, 14},
        },
    };
    return tmpl;
}

CDlgAudit::CDlgAudit(QWidget* parent) : CSkinDialog(Template(), parent)
{
    // Closing counts as reject, so exec returns Rejected; there is no accepting button.
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgAudit::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // The flags are ints: 0 leaves the box empty, any other value ticks it.
    static_cast<QCheckBox*>(GetDlgItem(IDC_AGREED))->setChecked(m_bAgreed != 0);
    static_cast<QCheckBox*>(GetDlgItem(IDC_SEALED))->setChecked(m_bSealed != 0);
    const std::pair<int, QString> texts[] = {{IDC_NAME, m_strName},
                                             {IDC_KIND, m_strKind},
                                             {IDC_STEP, QString::number(m_nStep)},
                                             {IDC_BADGE_NAME, m_strBadgeName},
                                             {IDC_DATE, m_strDate}};
    // The unchecked cast holds only for single-line edits, so an id added to this list must be
    // one; the multiline remark is a QPlainTextEdit and is filled separately.
    for (const auto& [id, text] : texts)
        static_cast<QLineEdit*>(GetDlgItem(id))->setText(text);
    static_cast<QPlainTextEdit*>(GetDlgItem(IDC_REMARK))->setPlainText(m_strRemark);
    return true;
}
