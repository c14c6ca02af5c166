#pragma once
// The network page of the options sheet: the fax server's address and its TCP and UDP ports, the
// same fields as the log-on dialog's server settings. The values are used from the next
// connection to the server.
#include "CMFCPropertyPage.h"
#include "CServerFields.h"

class CPageNet : public CMFCPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 140 };
    explicit CPageNet(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    bool OnOK() override;
    bool OnApply() override;

protected:
    bool OnInitDialog() override;

private:
    CServerFields m_fields;
};
