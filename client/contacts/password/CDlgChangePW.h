#pragma once
// The password change of the logged-on user: the old password is checked against the digest the
// client holds, the new one's digest goes to the server (opcode 134), and the server's answer,
// routed by the main window, ends the dialog or lets the user try again. Typed passwords are
// cleared from the boxes once a request is sent and kept until the server answered or the dialog
// ends: a request lost with its connection is told (as not done when it never left, as perhaps done
// when it left unanswered), and what was typed is back in the boxes.
#include "CSkinDialog.h"
#include "FormReplyRoute.h"

class Packet;
class QLineEdit;

class CDlgChangePW : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 134 };
    enum : unsigned int { WM_DLG_PASSWORDREPLY = 0x1029 };

    CDlgChangePW(int userId, const QString& storedDigest, QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // The request of opcode 134: the user id and the digest text with a uint16 length.
    static bool BuildRequest(int userId, const QString& newPassword, class CSafeMemFile& body);
    // Hands the reply to the dialog that asked (asker); when that one has closed, the password the
    // server now holds is still stored.
    static void ForwardReply(const Packet* reply, WndHandle asker);
    // Stores what an accepted reply says the server holds; false for a refusal.
    static bool SettleReply(const Packet& reply);

public slots:
    void OnBnClickedOk();

protected:
    bool OnInitDialog() override;
    void done(int result) override;

private:
    void OnPasswordReply(const Packet* reply);
    void OnRequestLost(bool unanswered);
    void SetWaiting(bool waiting);
    void UpdateData(bool saveAndValidate);

    FormReplyRoute m_route;
    int m_nUserID;
    QString m_strStoredDigest;
    QString m_strOldPW;
    QString m_strNewPW;
    QString m_strRepeatPW;
    QLineEdit* m_editOld;
    QLineEdit* m_editNew;
    QLineEdit* m_editRepeat;
};
