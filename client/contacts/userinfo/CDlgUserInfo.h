#pragma once
// The logged-on user's account as the server last sent it: the personal fields and the users who
// receive copies can be changed and are sent to the server (opcode 133); the server's answer,
// routed by the main window, confirms or refuses; a change lost with its connection is told and
// can be saved again as it stands. Permissions and the server's settings are shown only.
#include "CSkinDialog.h"
#include "FormReplyRoute.h"
#include "Records.h"

#include <QStringList>

class CTransCheckBox;
class Packet;
class QComboBox;

class CDlgUserInfo : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 132 };
    enum : unsigned int { WM_DLG_USERINFOREPLY = 0x1028 };

    explicit CDlgUserInfo(QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // Hands the reply to the dialog that asked (asker); when that one has closed, what the server
    // now holds is still stored.
    static void ForwardReply(const Packet* reply, WndHandle asker);
    // Stores what an accepted reply says the server holds; false for a refusal.
    static bool SettleReply(const Packet& reply);

public slots:
    void OnBnClickedOk();
    void OnProvinceSelChange();
    void OnSelectReceiveCc();
    void OnChangePassword();

protected:
    bool OnInitDialog() override;

private:
    void OnUserInfoReply(const Packet* reply);
    void OnRequestLost(bool unanswered);
    void SetWaiting(bool waiting);
    void FillReceiveCcCombo();

    FormReplyRoute m_route;
    QStringList m_arrReceiveCC;
    QComboBox* m_comboProvince;
    QComboBox* m_comboCity;
    QComboBox* m_comboReceiveCC;
    CTransCheckBox* m_checkFaxToMail;
};
