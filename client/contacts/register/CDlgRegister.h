#pragma once
// The form that asks the fax server for a new account (opcode 162): log-on name, password, name,
// contact data and region. The server's answer, routed by the main window, ends it or keeps it
// open for a correction. No window of the client opens it yet.
#include "CSkinDialog.h"
#include "FormReplyRoute.h"
#include "PersonalFields.h"

class CTransCheckBox;
class Packet;
class QComboBox;

struct RegisterFields : PersonalFields {
    QString loginId, password, repeat;
};
FieldFault CheckRegisterFields(const RegisterFields& fields);

class CDlgRegister : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 168 };
    enum : unsigned int { WM_DLG_REGISTERREPLY = 0x102A };

    explicit CDlgRegister(QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // Hands the reply to the form that asked (asker); dropped when that one has closed.
    static void ForwardReply(const Packet* reply, WndHandle asker);

public slots:
    void OnBnClickedOk();
    void OnFaxToMailClicked();
    void OnProvinceSelChange();

protected:
    bool OnInitDialog() override;
    void done(int result) override;

private:
    void OnRegisterReply(const Packet* reply);
    // The registration was lost with its connection: unanswered, the account may exist now.
    void OnRequestLost(bool unanswered);
    void ClearPasswords();

    FormReplyRoute m_route;
    // Whether a received fax also goes by mail, and whether the form offers to choose it.
    int m_bFaxToMail = 0;
    int m_bFaxToMailEnabled = 1;
    QComboBox* m_comboProvince;
    QComboBox* m_comboCity;
    CTransCheckBox* m_checkFaxToMail;
};
