#pragma once
// One entry of a fax's approval history, read-only: who, approval or seal, which step, whether
// agreed and sealed, the seal, the date and the remark.
#include "CSkinDialog.h"

#include <QString>

class CDlgAudit : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 183 };
    enum {
        IDC_REMARK = 1253,
        IDC_NAME = 1254,
        IDC_AGREED = 1255,
        IDC_SEALED = 1256,
        IDC_KIND = 1258,
        IDC_STEP = 1277,
        IDC_BADGE_NAME = 1278,
        IDC_DATE = 1279,
    };

    explicit CDlgAudit(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    QString m_strName;
    QString m_strKind;
    int m_nStep = 1;
    int m_bAgreed = 0;
    int m_bSealed = 0;
    QString m_strBadgeName;
    QString m_strDate;
    QString m_strRemark;

protected:
    bool OnInitDialog() override;
};
