#pragma once
// The fax page of the options sheet: the folder under which the users' data lie
// (Fax.DBFolder), used from the next start. Only an absolute path (or nothing, for the default)
// is taken.
#include "CMFCPropertyPage.h"

class QLineEdit;

class CPageFax : public CMFCPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 142 };
    explicit CPageFax(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    bool OnOK() override;
    bool OnApply() override;

public slots:
    void OnBrowse();

protected:
    bool OnInitDialog() override;

private:
    // Stores the folder; false (with a message) for a folder that is not an absolute path.
    bool ApplySettings();

    QLineEdit* m_pDBFolder;
};
