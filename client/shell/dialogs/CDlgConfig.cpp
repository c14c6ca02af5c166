#include "CDlgConfig.h"

#include "AppMessageBox.h"
#include "CIPAddressCtrl.h"
#include "CPreferences.h"
#include "CommonText.h"
#include "UiString.h"

#include <QPushButton>
#include <QSpinBox>

namespace {

enum {
    IDC_GROUP_SERVER = 1400,
    IDC_STATIC_IP = 1398,
    IDC_IPADDRESS = 1210,
    IDC_STATIC_TCP = 1399,
    IDC_TCPPORT = 1212,
    IDC_STATIC_UDP = 2212,
    IDC_UDPPORT = 2211,
};

// The class library's range message for numbers that do not fit.
constexpr unsigned int IDS_RANGE_MESSAGE = 61714;

QWidget* CreateIpAddress(QWidget* parent)
{
    return new CIPAddressCtrl(parent);
}

// A port box: the number with its up and down arrows in one control. It holds 0 to 65535, so that
// a port of 0 typed by the user can be refused with the range message.
QWidget* CreatePort(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, 65535);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return spin;
}

} // namespace

std::array<int, 4> SplitIpAddress(const QString& address)
{
    std::array<int, 4> fields{};
    QString rest = address;
    for (size_t i = 0; i < 3; ++i) {
        const int dot = int(rest.indexOf(QLatin1Char('.')));
        fields[i] = ReadLeadingInt(dot < 0 ? rest : rest.left(dot)) & 0xFF;
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    fields[3] = ReadLeadingInt(rest) & 0xFF;
    return fields;
}

QString FormatIpAddress(const std::array<int, 4>& fields)
{
    return QStringLiteral("%1.%2.%3.%4").arg(fields[0]).arg(fields[1]).arg(fields[2]).arg(fields[3]);
}

const DialogTemplate& CDlgConfig::Template()
{
    static const DialogTemplate tmpl{
        IDD, 200, 110, 1628, "MS Shell Dlg", 9,
        {
            {IDC_GROUP_SERVER, DlgKind::GroupBox, 1401, 7, 7, 186, 74},
            {IDC_STATIC_IP, DlgKind::Static, 1402, 15, 24, 70, 10},
            {IDC_IPADDRESS, DlgKind::Custom, 0, 88, 21, 97, 14, 0, nullptr, CreateIpAddress},
            {IDC_STATIC_TCP, DlgKind::Static, 1403, 15, 43, 70, 10},
            {IDC_TCPPORT, DlgKind::Custom, 0, 88, 40, 97, 14, 0, nullptr, CreatePort},
            {IDC_STATIC_UDP, DlgKind::Static, 2213, 15, 62, 70, 10},
            {IDC_UDPPORT, DlgKind::Custom, 0, 88, 59, 97, 14, 0, nullptr, CreatePort},
            {IDOK, DlgKind::DefPushButton, 1404, 82, 88, 50, 15},
            {IDCANCEL, DlgKind::PushButton, 1405, 140, 88, 50, 15},
        },
    };
    return tmpl;
}

CDlgConfig::CDlgConfig(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_ipAddress = static_cast<CIPAddressCtrl*>(GetDlgItem(IDC_IPADDRESS));
    m_tcpPort = static_cast<QSpinBox*>(GetDlgItem(IDC_TCPPORT));
    m_udpPort = static_cast<QSpinBox*>(GetDlgItem(IDC_UDPPORT));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgConfig::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgConfig::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const CPreferences* prefs = GetPreferences();
    m_ipAddress->SetAddress(SplitIpAddress(prefs->m_strServerAddress));
    m_tcpPort->setValue(prefs->m_nServerPort);
    m_udpPort->setValue(prefs->m_nUpdatePort);
    return true;
}

void CDlgConfig::OnOK()
{
    // Port 0 cannot be connected to: it is refused like a number outside the range.
    for (QSpinBox* port : {m_tcpPort, m_udpPort}) {
        if (port->value() < 1) {
            AppMessageBox(this, LoadUiString(IDS_RANGE_MESSAGE).arg(1).arg(65535), LoadUiString(1647),
                          MB_OK | MB_ICONWARNING);
            port->setFocus();
            port->selectAll();
            return;
        }
    }
    CPreferences* prefs = GetPreferences();
    prefs->m_strServerAddress = FormatIpAddress(m_ipAddress->GetAddress());
    prefs->m_nServerPort = m_tcpPort->value();
    prefs->m_nUpdatePort = m_udpPort->value();
    accept();
}
