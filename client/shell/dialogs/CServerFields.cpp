#include "CServerFields.h"

#include "AppMessageBox.h"
#include "CPreferences.h"
#include "CSkinDialog.h"
#include "UiString.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

enum {
    IDC_STATIC_IP = 1398,
    IDC_IPADDRESS = 1210,
    IDC_STATIC_TCP = 1399,
    IDC_TCPPORT = 1212,
    IDC_STATIC_UDP = 2212,
    IDC_UDPPORT = 2211,
};

enum : unsigned int {
    IDS_CAPTION = 1647,
    // The class library's range message for numbers that do not fit.
    IDS_RANGE_MESSAGE = 61714,
    IDS_BAD_ADDRESS = 40120,
};

// The longest host name the name service answers for.
constexpr int kMaxHostName = 253;

QWidget* CreateAddress(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Room for the longest name and an IPv6 address in brackets with its zone.
    edit->setMaxLength(kMaxHostName + 2);
    return edit;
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

QString DottedIpv4(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch())
        return QString();
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        const int part = match.captured(i).toInt();
        if (part > 255)
            return QString();
        parts.append(QString::number(part));
    }
    return parts.join(QLatin1Char('.'));
}

bool IsHostName(const QString& ascii)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QString name = ascii;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.size() > kMaxHostName)
        return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString& part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    // "300.1.2.3" is a mistyped address, not a name: no top-level name is a number.
    return !digits.match(labels.last()).hasMatch();
}

// An IPv6 address, with or without the scope of a link-local one ("fe80::1%eth0").
bool IsIpv6Literal(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9A-Fa-f:.]+)(%[0-9A-Za-z._-]+)?$"));
    const QRegularExpressionMatch match = form.match(text);
    in6_addr address{};
    return match.hasMatch() && ::inet_pton(AF_INET6, match.captured(1).toLatin1().constData(), &address) == 1;
}

} // namespace

QString CheckServerAddress(const QString& text)
{
    QString address = text.trimmed();
    if (address.isEmpty())
        return QString();
    const QString ipv4 = DottedIpv4(address);
    if (!ipv4.isEmpty())
        return ipv4;
    if (address.contains(QLatin1Char(':'))) {
        if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
            address = address.mid(1, address.size() - 2);
        return IsIpv6Literal(address) ? address : QString();
    }
    bool ascii = true;
    for (QChar c : address)
        ascii = ascii && c.unicode() < 0x80;
    // A name in other letters reaches the name service in its ASCII form, which no code page of
    // the connection can spoil.
    const QString name = ascii ? address : QString::fromLatin1(QUrl::toAce(address));
    return IsHostName(name) ? name : QString();
}

std::vector<DlgItem> CServerFields::Items(int groupId, unsigned groupTextId)
{
    return {
        {groupId, DlgKind::GroupBox, groupTextId, 7, 7, 186, 74},
        {IDC_STATIC_IP, DlgKind::Static, 1402, 15, 24, 70, 10},
        {IDC_IPADDRESS, DlgKind::Custom, 0, 88, 21, 97, 14, 0, nullptr, CreateAddress},
        {IDC_STATIC_TCP, DlgKind::Static, 1403, 15, 43, 70, 10},
        {IDC_TCPPORT, DlgKind::Custom, 0, 88, 40, 97, 14, 0, nullptr, CreatePort},
        {IDC_STATIC_UDP, DlgKind::Static, 2213, 15, 62, 70, 10},
        {IDC_UDPPORT, DlgKind::Custom, 0, 88, 59, 97, 14, 0, nullptr, CreatePort},
    };
}

CServerFields::CServerFields(CSkinDialog* dialog)
    : m_dialog(dialog),
      m_address(static_cast<QLineEdit*>(dialog->GetDlgItem(IDC_IPADDRESS))),
      m_tcpPort(static_cast<QSpinBox*>(dialog->GetDlgItem(IDC_TCPPORT))),
      m_udpPort(static_cast<QSpinBox*>(dialog->GetDlgItem(IDC_UDPPORT)))
{
}

void CServerFields::Load(const CPreferences& prefs)
{
    m_address->setText(prefs.m_strServerAddress);
    m_tcpPort->setValue(prefs.m_nServerPort);
    m_udpPort->setValue(prefs.m_nUpdatePort);
}

bool CServerFields::Store(CPreferences& prefs) const
{
    const QString address = CheckServerAddress(m_address->text());
    if (address.isEmpty()) {
        AppMessageBox(m_dialog, IDS_BAD_ADDRESS, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        m_address->setFocus();
        m_address->selectAll();
        return false;
    }
    // Port 0 cannot be connected to: it is refused like a number outside the range.
    for (QSpinBox* port : {m_tcpPort, m_udpPort}) {
        if (port->value() < 1) {
            AppMessageBox(m_dialog, LoadUiString(IDS_RANGE_MESSAGE).arg(1).arg(65535), LoadUiString(IDS_CAPTION),
                          MB_OK | MB_ICONWARNING);
            port->setFocus();
            port->selectAll();
            return false;
        }
    }
    prefs.m_strServerAddress = address;
    prefs.m_nServerPort = m_tcpPort->value();
    prefs.m_nUpdatePort = m_udpPort->value();
    return true;
}
