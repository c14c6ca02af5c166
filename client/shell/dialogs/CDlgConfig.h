#pragma once
// The fax server's address and its TCP and UDP ports, run from the log-on dialog. OK stores them
// in the settings object, which keeps them for the next start.
#include "CSkinDialog.h"

#include <QString>
#include <array>

class CIPAddressCtrl;
class QSpinBox;

class CDlgConfig : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 145 };
    explicit CDlgConfig(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

protected:
    bool OnInitDialog() override;

public slots:
    void OnOK();

private:
    CIPAddressCtrl* m_ipAddress;
    QSpinBox* m_tcpPort;
    QSpinBox* m_udpPort;
};

// The address text cut at its first three points into four numbers, each read as a decimal
// number (a part without digits reads as 0) and cut to a byte.
std::array<int, 4> SplitIpAddress(const QString& address);
// The four numbers as "%i.%i.%i.%i".
QString FormatIpAddress(const std::array<int, 4>& fields);
