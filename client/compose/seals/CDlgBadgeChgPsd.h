#pragma once
// Changes a seal's use password: the old one must match the digest the seal file keeps, the new
// one is typed twice. Only the accepted new password leaves the dialog (m_strNew).
#include "CSkinDialog.h"

#include <QString>

class CDlgBadgeChgPsd : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 181 };
    enum { IDC_EDIT_OLD = 1245, IDC_EDIT_NEW = 1246, IDC_EDIT_REPEAT = 1248 };

    CDlgBadgeChgPsd(const QString& currentDigest, QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // The first check the three texts fail, as (message id, field id); (0, 0) when all pass.
    static std::pair<unsigned int, int> CheckPasswords(const QString& currentDigest, const QString& oldPassword,
                                                       const QString& newPassword, const QString& repeat);

    QString m_strOld;
    QString m_strNew;
    QString m_strRepeat;
    QString m_strCurDigest;

public slots:
    void OnBnClickedOk();
};
