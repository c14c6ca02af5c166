#pragma once
// Asks for a seal's use password (1 to 20 characters the digest's code page holds, typed masked).
// The seal chooser compares its digest with the seal file's; the seal file generator sets it as a
// new password.
#include "CSkinDialog.h"

#include <QString>

class QLineEdit;

class CDlgBadgePsd : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 182 };
    // The longest password a seal takes.
    static constexpr int kMaxPassword = 20;

    explicit CDlgBadgePsd(QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // Whether a seal password of this length is taken (1 to kMaxPassword characters).
    static bool IsPasswordLengthValid(const QString& password);
    // Whether the password has a digest: its every character is held by the code page its digest
    // is taken in. A password without one could never be checked, nor kept in a seal file.
    static bool IsPasswordDigestible(const QString& password);

    QString m_strPassword;

public slots:
    void OnOK();

private:
    QLineEdit* m_editPassword;
};
