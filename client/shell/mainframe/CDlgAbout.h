#pragma once
// The fax client's about box: the version, the web site and support mail links, and the maker's
// two lines of service text.
#include "CSkinDialog.h"

class QLabel;

class CDlgAbout : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 118 };
    explicit CDlgAbout(QWidget* parent = nullptr);
    static const DialogTemplate& Template();

    QString GetVersionText() const { return m_strVersion; }

protected:
    bool OnInitDialog() override;

private:
    QLabel* m_linkWeb;
    QLabel* m_linkMail;
    QString m_strVersion;
};
