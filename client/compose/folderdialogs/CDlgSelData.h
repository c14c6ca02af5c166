#pragma once
// Asks for the time range of the fax history to fetch from the server. After OK the start and
// the end are texts "YYYY-MM-DD hh:mm:ss"; before and after cancel both are empty.
#include "CSkinDialog.h"

class QDateTimeEdit;

class CDlgSelData : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 167 };
    explicit CDlgSelData(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    QString GetStartTime() const { return m_strStart; }
    QString GetEndTime() const { return m_strEnd; }

protected:
    bool OnInitDialog() override;

public slots:
    void OnOK();

private:
    QDateTimeEdit* m_start;
    QDateTimeEdit* m_end;
    QString m_strStart;
    QString m_strEnd;
};
