#pragma once
// The form that asks the fax server for a new account (opcode 162): log-on name, password, name,
// contact data and region. The server's answer, routed by the main window, ends it or keeps it
// open for a correction. No window of the client opens it yet.
#include "CSkinDialog.h"
#include "WndMessages.h"

class CTransCheckBox;
class Packet;
class QComboBox;

// The first field of the form that fails, in the order the form checks them; 0 when all pass.
struct RegisterFieldFault {
    unsigned int messageId = 0;
    int focusId = 0;
};
struct RegisterFields {
    QString loginId, password, repeat, name, msn, officeTel, officeExt, email, mobile, areaCode;
};
RegisterFieldFault CheckRegisterFields(const RegisterFields& fields);

class CDlgRegister : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 168 };
    enum : unsigned int { WM_DLG_REGISTERREPLY = 0x102A };

    explicit CDlgRegister(QWidget* parent = nullptr);
    ~CDlgRegister() override;

    static const DialogTemplate& Template();
    // Hands the reply to the open registration form; dropped when none is open.
    static void ForwardReply(const Packet* reply);

public slots:
    void OnBnClickedOk();
    void OnFaxToMailClicked();
    void OnProvinceSelChange();

protected:
    bool OnInitDialog() override;
    void done(int result) override;

private:
    void OnRegisterReply(const Packet* reply);
    void ClearPasswords();

    static CDlgRegister* s_pOpen;
    WndHandle m_hWnd = 0;
    // Whether a received fax also goes by mail, and whether the form offers to choose it.
    int m_bFaxToMail = 0;
    int m_bFaxToMailEnabled = 1;
    QComboBox* m_comboProvince;
    QComboBox* m_comboCity;
    CTransCheckBox* m_checkFaxToMail;
};
