#pragma once
// The fax client's start-up and shut-down: one instance per user, the settings and the language,
// the connection through the library, the log-on dialog; and, in reverse, the release of all of
// it. Also the Help menu's commands that open the help file and the product's addresses.
#include "CSingleInstance.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class CDocshift;
class CMainFrame;
class CPrinterWatch;
class CTerminationSignals;
class CToviFaxCDoc;
class MainWindowPanes;

class CToviFaxCApp : public QObject {
    Q_OBJECT
public:
    // cmdLine: the program's own command line (arguments without the program name).
    explicit CToviFaxCApp(const QString& cmdLine, QObject* parent = nullptr);
    ~CToviFaxCApp() override;

    // The start-up sequence; false ends the program, and ExitInstance runs all the same.
    bool InitInstance();
    // The shut-down sequence; the program's exit code: 1 when a later start could not hand its
    // command line over, else 0.
    int ExitInstance();

    // Help menu commands.
    void OnHelp();
    void OnHomePage();
    void OnProductInfo();
    void OnContactUs();

    // The main window once the user is logged on; null before and after.
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    // The folder bar, fax list and preview of the main window; null while there is none.
    MainWindowPanes* Panes() const { return m_pPanes.get(); }

    // Converts a document into the fax TIFF target through the conversion agent; false without
    // the agent or when the conversion fails or is stopped by *stop, with the string id of the
    // reason for the user in *reasonId.
    bool ConvertDocByPrinter(const QString& source, const QString& target, const std::atomic<bool>* stop = nullptr,
                             unsigned int* reasonId = nullptr);

    // The help file beside the program.
    static QString HelpFilePath();

    // Whether SIGTERM or SIGINT asked the program to stop.
    bool StopRequested() const;

private:
    // What a start that could not hand over is told: who holds the data folder, and the command
    // line it did not take.
    QString NotHandedOverText(const CSingleInstance::Holder& holder) const;

    QString m_strCmdLine;
    CSingleInstance m_instance;
    bool m_bFirstInstance = false;
    bool m_bLinkworkStarted = false;
    int m_nExitCode = 0;
    std::unique_ptr<MainWindowPanes> m_pPanes;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CToviFaxCDoc> m_pDoc;
    std::unique_ptr<CDocshift> m_pDocshift;
    std::unique_ptr<CPrinterWatch> m_pPrinterWatch;
    std::unique_ptr<CTerminationSignals> m_pSignals;
};
