#pragma once
// Asks once what the main window's close button does from now on: hide in the notification area
// or exit. OK stores the answer in General.CloseMode.
#include "CSkinDialog.h"

class QRadioButton;

class CDlgCloseMode : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 173 };
    explicit CDlgCloseMode(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The radio group's value: -1 none, 0 the tray button, 1 the exit button.
    int RadioValue() const;

protected:
    bool OnInitDialog() override;

public slots:
    void OnOK();

private:
    QRadioButton* m_tray;
    QRadioButton* m_exit;
};
