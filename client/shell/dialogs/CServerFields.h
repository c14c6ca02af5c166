#pragma once
// The fax server's address and its TCP and UDP ports as the server settings dialog and the
// network page of the options show them. The address is text, so that a host name or an IPv6
// address is kept and edited as it stands; it is checked before anything is stored, and one that
// cannot be understood is never written.
#include "DialogTemplate.h"

#include <QString>
#include <vector>

class CPreferences;
class CSkinDialog;
class QLineEdit;
class QSpinBox;

class CServerFields {
public:
    // The template rows of the fields inside the group box groupId (text groupTextId).
    static std::vector<DlgItem> Items(int groupId, unsigned groupTextId);

    // The fields of a dialog built with Items.
    explicit CServerFields(CSkinDialog* dialog);

    void Load(const CPreferences& prefs);
    // Stores the three values when all are usable; otherwise says which is not over the dialog,
    // puts the focus on it and stores nothing.
    bool Store(CPreferences& prefs) const;

    QLineEdit* Address() const { return m_address; }
    QSpinBox* TcpPort() const { return m_tcpPort; }
    QSpinBox* UdpPort() const { return m_udpPort; }

private:
    CSkinDialog* m_dialog;
    QLineEdit* m_address;
    QSpinBox* m_tcpPort;
    QSpinBox* m_udpPort;
};

// The address as it is stored: an IPv4 address in dotted decimal (as numbers, "010.1.1.1" is
// 10.1.1.1), an IPv6 address (brackets around it dropped), or a host name of letters, digits and
// '-' in labels of at most 63 characters (a name in other letters in its ASCII form); blanks
// around it are dropped. Empty for anything else.
QString CheckServerAddress(const QString& text);
