#pragma once
// Edits one fax subject. Any text is taken, the empty one too; closing the window cancels.
#include "CSkinDialog.h"

class QLineEdit;

class CDlgFaxTitle : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 175 };
    explicit CDlgFaxTitle(const QString& strTitle, QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The subject: the given one, after OK the typed one.
    QString m_strTitle;

public slots:
    void OnOK();

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* m_wndTitle;
};
