#pragma once
// Asks for a folder's new name. The caller sets the current name before running it and reads the
// typed one after OK; the caller also decides what to do with it.
#include "CSkinDialog.h"

class QLineEdit;

class CDlgRename : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 216 };
    explicit CDlgRename(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    QString m_strName;

protected:
    bool OnInitDialog() override;

public slots:
    void OnOK();

private:
    QLineEdit* m_editName;
};
