#pragma once
// The general page of the options sheet: what happens after log-on and at the desktop's log-in,
// the automatic send and receive, the page viewer's scroll bars, the direct printing of received
// faxes and its printer, what the close and minimise buttons do, the interface language and the
// page choice before saving. The values live in Preferences.ini (CPreferences) and in the user's
// preferences row (CServer::m_UsrPref); the desktop's autostart entry follows "run at start-up".
#include "CMFCPropertyPage.h"
#include "LanguageTable.h"

class CSpinButtonCtrl;
class QAbstractButton;
class QComboBox;
class QLineEdit;

// The program file of the running process; empty when it cannot be told.
QString GetModulePath();

class CPageGeneral : public CMFCPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 141 };
    // Largest number of minutes between two automatic sends and receives.
    static constexpr int kMaxIntervalMin = 65536;

    explicit CPageGeneral(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The desktop starts this program at log-in: its autostart entry "ToviFaxCAutoStart.desktop"
    // names this program file. SetAutoStart writes the entry (replacing one of another copy) and
    // says false, with the reason, when the disk refused it; RemoveAutoStart removes it only while
    // it names this program. Failures change nothing.
    static bool IsAutoStartSet();
    static bool SetAutoStart(QString* reason = nullptr);
    static void RemoveAutoStart();
    // The autostart entry's path under the user's configuration folder.
    static QString AutoStartEntryPath();

    // The name of a language as the item of the language list shows it.
    static QString LanguageName(LANGID langId);

    bool OnOK() override;
    bool OnApply() override;

public slots:
    void OnDirectPrint();
    void OnLanguageChange();

protected:
    bool OnInitDialog() override;

private:
    // Stores the controls' values; false (focus on the minutes) when the interval is refused.
    bool ApplySettings();
    void FillPrinters();
    void FillLanguages();
    void EnableDirectPrint();
    void SelectLanguage(LANGID langId);

    QAbstractButton* m_pRWLogin;
    QAbstractButton* m_pRunStartup;
    QAbstractButton* m_pInterval;
    QLineEdit* m_pIntervalMin;
    CSpinButtonCtrl* m_pSpin;
    QAbstractButton* m_pViewScroll;
    QAbstractButton* m_pPrintDir;
    QAbstractButton* m_pPrintInner;
    QAbstractButton* m_pPrintHall;
    QComboBox* m_pPrinters;
    QComboBox* m_pCloseMode;
    QComboBox* m_pTrayMinimise;
    QComboBox* m_pLanguages;
    QAbstractButton* m_pDeleteBeforeSave;
};
