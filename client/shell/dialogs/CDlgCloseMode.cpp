/*
 * Lets the user choose between hiding and exiting, translating the m_nCloseMode preference to a
 * pair of radio buttons and back. The constructor builds the controls from the static template and
 * wires the buttons, OnInitDialog ticks the radio button matching the stored mode, and OnOK writes
 * the choice back through RadioValue. Cancel goes straight to reject, so the preference is only
 * touched on OK.
 */
#include "CDlgCloseMode.h"

#include "CPreferences.h"
#include "CTransparentButton.h"
#include "MsgBox.h"
#include "UiString.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace {

enum {
    IDC_STATIC_CLOSE = 1392,
    IDC_RADIO_TRAY = 1231,
    IDC_RADIO_EXIT = 1232,
};

} // namespace

const DialogTemplate& CDlgCloseMode::Template()
{
    static const DialogTemplate tmpl{
        IDD, 190, 86, 1627, "MS Shell Dlg", 9,
        {
            {IDC_STATIC_CLOSE, DlgKind::Static, 1393, 12, 10, 166, 10},
            {IDC_RADIO_TRAY, DlgKind::Custom, 0, 24, 26, 154, 12, 0, nullptr, CTransparentButton<QRadioButton>::New},
            {IDC_RADIO_EXIT, DlgKind::Custom, 0, 24, 42, 154, 12, 0, nullptr, CTransparentButton<QRadioButton>::New},
            {IDOK, DlgKind::DefPushButton, 1396, 72, 64, 50, 15},
            {IDCANCEL, DlgKind::PushButton, 1397, 130, 64, 50, 15},
        },
    };
    return tmpl;
}

CDlgCloseMode::CDlgCloseMode(QWidget* parent) : CSkinDialog(Template(), parent)
{
    // These casts are unchecked: they rely on the Custom rows in Template() creating radio
    // buttons, so both have to change together.
    m_tray = static_cast<QRadioButton*>(GetDlgItem(IDC_RADIO_TRAY));
    m_exit = static_cast<QRadioButton*>(GetDlgItem(IDC_RADIO_EXIT));
    // The template rows of the radio buttons carry text id 0, so their captions are loaded here.
    m_tray->setText(LoadUiString(1395));
    m_exit->setText(LoadUiString(1394));
    auto* group = new QButtonGroup(this);
    group->addButton(m_tray, 0);
    group->addButton(m_exit, 1);
    AddTransparentCtrl(IDC_RADIO_TRAY);
    AddTransparentCtrl(IDC_RADIO_EXIT);
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgCloseMode::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

int CDlgCloseMode::RadioValue() const
{
    return m_tray->isChecked() ? 0 : m_exit->isChecked() ? 1 : -1;
}

bool CDlgCloseMode::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const int mode = GetPreferences()->m_nCloseMode;
    // Modes 0 and 2 both tick the tray button, but OnOK writes 2 for it, so a stored 0 becomes 2
    // once the user confirms.
    if (mode == 0 || mode == 2) {
        m_tray->setChecked(true);
    } else if (mode == 1) {
        m_exit->setChecked(true);
    } else {
        // Nothing selected: the exclusive group would keep one button checked.
        m_tray->group()->setExclusive(false);
        m_tray->setChecked(false);
        m_exit->setChecked(false);
        m_tray->group()->setExclusive(true);
    }
    return true;
}

void CDlgCloseMode::OnOK()
{
    // With no button ticked the value is -1: the preference stays as it was and the dialog still
    // closes as accepted.
    const int value = RadioValue();
    if (value == 0)
        GetPreferences()->m_nCloseMode = 2;
    else if (value == 1)
        GetPreferences()->m_nCloseMode = 1;
    accept();
}
