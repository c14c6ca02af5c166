#pragma once
// The log-on dialog: online (the server checks the account), offline (the local user table does)
// or domain log-on, with the current user's saved accounts. It is the library's log-on window
// while it exists and ends with OK once a user is logged on and the user's database is open.
#include "CSkinDialog.h"
#include "WndMessages.h"

#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QString>

class Packet;
class QComboBox;
class QLineEdit;
class CTransCheckBox;

class CDlgLogIn : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 128 };
    enum Mode { MODE_ONLINE = 0, MODE_OFFLINE = 1, MODE_DOMAIN = 2 };

    explicit CDlgLogIn(QWidget* parent = nullptr);
    ~CDlgLogIn() override;

    static const DialogTemplate& Template();

    // Account name to saved password (empty when it was not saved or does not decipher).
    static void LoadSavedAccounts(QHash<QString, QString>& accounts);
    // Each writes the saved accounts whole; false, the file as it was and why, when refused.
    static bool SaveAccount(const QString& account, const QString& password, bool savePassword, QString* reason);
    static bool DeleteSavedAccount(const QString& account, QString* reason);
    // True for a successful log-on; refusals show their message, owned by dialog.
    static bool ParseLoginReply(Packet* reply, CDlgLogIn* dialog);
    // The text id telling why the server's result refuses a log-on; 0 for a result that does not.
    static unsigned int RefusalText(int result);
    // The server refused the log-on a connect sent again for the user logged on (result): says why
    // and, at the user's word, runs the dialog for that user's account. The connection is left off
    // unless the user is logged on again. A wrong password after a password change whose answer
    // was lost is said to be perhaps the old one: the new one may hold.
    static void OfferLogOnAgain(QWidget* owner, int result);
    // A command needs the server while the user is offline: says so and, at the user's word, runs
    // the dialog for that user's account; logged on, what waits in the outbox goes.
    static void OfferLogOnOffline(QWidget* owner, const QString& text);
    // Before it opens: the dialog logs on only this account, whose database is open already.
    void KeepAccount(const QString& account);

public slots:
    void OnBnClickedOk();
    void OnModeChange();
    void OnAccountSelChange(int index);
    void OnSavePasswordClicked();
    void OnClearRecord();
    void OnRegister();
    void OnServerSettings();

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Asks text (a yes-or-no question) and, at yes, runs the dialog for the account of the user.
    static void OfferLogOn(QWidget* owner, const QString& text);
    void OnLoginReply(Packet* reply);
    // The log-on sent was lost with its connection: no answer comes, the dialog is for another try.
    void OnLogOnLost();
    void SaveAccountOrWarn(const QString& account, const QString& password);
    // 40403 with the file and the reason.
    void WarnAccountsNotSaved(const QString& reason);
    void UpdateData(bool saveAndValidate);
    // Shows a warning owned by the dialog and moves the focus to the control.
    void Warn(const QString& text, QWidget* focus);

    QHash<QString, QString> m_mapAccounts;
    QString m_strAccount;
    QString m_strPassword;
    QString m_strDomain;
    // The only account this dialog logs on; empty: any.
    QString m_strKeptAccount;
    // What the last request carried, saved once the server accepts it.
    QString m_strSentAccount;
    QString m_strSentPassword;
    QComboBox* m_comboMode;
    QComboBox* m_comboAccount;
    QLineEdit* m_editPassword;
    QLineEdit* m_editDomain;
    CTransCheckBox* m_checkSavePassword;
    QPoint m_dragOffset;
    WndHandle m_hLoginWnd = 0;
    // The title banner (bitmap 227).
    QPixmap m_bmpBanner;
};
