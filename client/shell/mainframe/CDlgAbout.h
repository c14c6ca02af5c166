#pragma once
// The fax client's about box: the version, the web site and support mail links, and the maker's
// two lines of service text, over the box's own pattern (bitmap 233) repeated from the top left.
#include "CSkinDialog.h"

#include <QPixmap>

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
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_linkWeb;
    QLabel* m_linkMail;
    QString m_strVersion;
    QPixmap m_bmpPattern;
};
