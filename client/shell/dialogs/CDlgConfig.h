#pragma once
// The fax server's address and its TCP and UDP ports, run from the log-on dialog. OK stores them
// in the settings object, which keeps them for the next start.
#include "CServerFields.h"
#include "CSkinDialog.h"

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
    CServerFields m_fields;
};
