#include "CToviFaxCApp.h"

#include "AppMessageBox.h"
#include "CDlgLogIn.h"
#include "CDlgAbout.h"
#include "CDlgOptionManager.h"
#include "CDlgAlert.h"
#include "CDocshift.h"
#include "ContactsLinks.h"
#include "CFaxManager.h"
#include "CFaxNewBar.h"
#include "CFaxExpFrame.h"
#include "CFaxNewFrame.h"
#include "CFaxViewFrame.h"
#include "CMainFrame.h"
#include "CPrinterWatch.h"
#include "MainWindowPanes.h"
#include "MainFrameServices.h"
#include "PartMissing.h"
#include "COPFaxFile.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CTerminationSignals.h"
#include "CToviFaxCDoc.h"
#include "CUpdateJournal.h"
#include "CpuFeatures.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "FaxComposeServices.h"
#include "FaxListWindows.h"
#include "Linkwork.h"
#include "ProgramStart.h"
#include "ShellFiles.h"
#include "UiString.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <cstdlib>
#include <ctime>

namespace {

enum : unsigned int {
    IDS_AGENT_FAILED = 1882,
    IDS_HELP_MISSING = 1965,
    IDS_HOMEPAGE = 1960,
    IDS_PRODUCTINFO = 1961,
    IDS_CONTACTUS = 1962,
    IDS_CAPTION = 1647,
    IDS_UPDATE_NOT_RESTORED = 40012,
    IDS_AGENT_NOT_STARTED = 40642,
    IDS_NO_OFFICE = 40643,
    IDS_CONVERTER_FAILED = 40644,
    IDS_UNKNOWN_TYPE = 40645,
    IDS_SOURCE_UNREADABLE = 40646,
    IDS_NOT_HANDED_OVER = 40650,
    IDS_NOT_ANSWERED = 40651,
    IDS_HELD_ELSEWHERE = 40652,
    IDS_HELD_ELSEWHERE_NOT_HANDED_OVER = 40653,
    IDS_DATA_FOLDER_UNUSABLE = 40654,
};

// The Help menu's commands.
enum : int {
    ID_HELP = 32843,
    ID_HOMEPAGE = 32844,
    ID_PRODUCTINFO = 32845,
    ID_CONTACTUS = 32810,
    ID_APP_ABOUT = 57664,
    ID_OPTIONS = 32805,
};

// The conversion agent works for the virtual fax printer; each conversion step may take a minute.
const char* const kVirtualPrinter = "ToviPrinter";
constexpr int kConversionTimeLimit = 60;

// Advertisements and the working copies of fax pages.
void CreateDataFolders()
{
    for (QString folder : {GetAdvDir(), GetFaxPicDir()}) {
        if (!folder.isEmpty())
            CreateDirs(folder);
    }
}

// What the user is told of a conversion the agent did not make (a stopped one is not told).
unsigned int ConversionFailure(int result)
{
    switch (result) {
    case CDocshift::NoOffice:
        return IDS_NO_OFFICE;
    case CDocshift::UnknownType:
        return IDS_UNKNOWN_TYPE;
    case CDocshift::SourceMissing:
        return IDS_SOURCE_UNREADABLE;
    case CDocshift::ConverterFailed:
        return IDS_CONVERTER_FAILED;
    default:
        return IDS_AGENT_NOT_STARTED;
    }
}

} // namespace

QString CToviFaxCApp::NotHandedOverText(const CSingleInstance::Holder& holder) const
{
    const QString pid = QString::number(holder.pid);
    if (holder.pid != 0 && !holder.IsHere()) {
        const QString folder = CSingleInstance::DefaultFolder();
        return m_strCmdLine.isEmpty()
                   ? LoadUiString(IDS_HELD_ELSEWHERE).arg(folder, holder.host, pid)
                   : LoadUiString(IDS_HELD_ELSEWHERE_NOT_HANDED_OVER).arg(folder, holder.host, pid, m_strCmdLine);
    }
    return m_strCmdLine.isEmpty() ? LoadUiString(IDS_NOT_ANSWERED).arg(pid)
                                  : LoadUiString(IDS_NOT_HANDED_OVER).arg(m_strCmdLine, pid);
}

CToviFaxCApp::CToviFaxCApp(const QString& cmdLine, QObject* parent)
    : QObject(parent), m_strCmdLine(cmdLine), m_instance(CSingleInstance::DefaultFolder())
{
}

CToviFaxCApp::~CToviFaxCApp() = default;

QString CToviFaxCApp::HelpFilePath()
{
    return QDir(GetModuleDir()).filePath(QStringLiteral("ToviFaxC.html"));
}

bool CToviFaxCApp::InitInstance()
{
    std::srand(unsigned(std::time(nullptr)));
    DialogBuilder::SetTextSource(LoadUiString);
    InstallAppMessageBox();
    InstallPartMissingReport();
    m_bLinkworkStarted = InitLinkwork() != 0;
    if (!m_bLinkworkStarted)
        return false;

    // A second start on this data folder hands its command line to the first and ends before it
    // reads or writes any setting. A first that is ending takes nothing over: this start waits
    // until it has gone and starts in its place.
    switch (m_instance.StartOrHandOver(m_strCmdLine)) {
    case CSingleInstance::Start::First:
        break;
    case CSingleInstance::Start::HandedOver:
        return false;
    case CSingleInstance::Start::Unanswered:
        // Who holds the folder is told, and the files this start was given are not lost without a word.
        AppMessageBox(nullptr, NotHandedOverText(m_instance.LastHolder()), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
        m_nExitCode = 1;
        return false;
    case CSingleInstance::Start::NoLock:
        AppMessageBox(nullptr, LoadUiString(IDS_DATA_FOLDER_UNUSABLE).arg(CSingleInstance::DefaultFolder(), m_instance.Failure()),
                      LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
        m_nExitCode = 1;
        return false;
    }
    m_bFirstInstance = true;
    // Later starts find this one from now on; what they hand over waits for the main window.
    m_instance.Hold();
    m_instance.Listen();
    // An update of the program folder that was stopped half way is put back before its files are used.
    const CUpdateJournal::Outcome update = CUpdateJournal::RecoverProgramDir(GetModuleDir());
    if (!update.ok)
        AppMessageBox(nullptr, CUpdateJournal::NotRestoredText(LoadUiString(IDS_UPDATE_NOT_RESTORED), update), LoadUiString(IDS_CAPTION),
                      MB_OK | MB_ICONWARNING);
    // Asked to stop, the program ends as through its own exit: settings written, deciphered
    // copies removed.
    m_pSignals = std::make_unique<CTerminationSignals>();
    connect(m_pSignals.get(), &CTerminationSignals::Received, this, [] { QCoreApplication::exit(0); });

    // Deciphered copies left by a run that did not end in order (a crash, a kill) go before
    // anything is shown; no other client of this data folder can be using them, and the working
    // copy of a fax editor still open stays, held by that editor.
    RemoveTempFiles();
    CreateDataFolders();
    const CPreferences* prefs = GetPreferences();
    // The users' folders lie under the data folder setting as it stands now; a change on the
    // options page takes effect at the next start.
    SetUsersDataFolder(prefs->m_strDBFolder);
    // The page resampler's vector forms run where this processor has them.
    SetCpuFeatureFlags(DetectCpuFeatures());
    CreateConnect(reinterpret_cast<const char16_t*>(prefs->m_strServerAddress.utf16()), prefs->m_nServerPort);
    StartSendProc();
    // Records the library stores from now on reach the folder captions and the list once the
    // main window shows them.
    CFaxManager::RegisterCallbacks();

    CDlgLogIn login;
    if (login.exec() != QDialog::Accepted || StopRequested())
        return false;
    // The user is logged on and the database is open: the main window takes over, and with it
    // the command lines of later starts (held back until then).
    QMap<int, std::function<void(QWidget*)>>& commands = GetMainFrameServices().commands;
    commands.insert(ID_HELP, [this](QWidget*) { OnHelp(); });
    commands.insert(ID_HOMEPAGE, [this](QWidget*) { OnHomePage(); });
    commands.insert(ID_PRODUCTINFO, [this](QWidget*) { OnProductInfo(); });
    commands.insert(ID_CONTACTUS, [this](QWidget*) { OnContactUs(); });
    commands.insert(ID_APP_ABOUT, [](QWidget* owner) {
        CDlgAbout about(owner);
        about.exec();
    });
    // Faxes open in reading windows of their own, which close (and take a new look) with the
    // main window.
    GetFaxListWindows().openReading = OpenFaxViewFrame;
    // Compose windows close first (each may ask to keep a draft, and a cancelled question keeps
    // it and every other window open), then the reading windows, then the approval windows.
    GetMainFrameServices().closeOtherWindows = [] {
        if (!CloseFaxNewFrames())
            return false;
        CloseFaxViewFrames();
        CloseFaxExpFrames();
        return true;
    };
    GetMainFrameServices().redrawOtherWindows = [] {
        RedrawFaxNewFrames();
        RedrawFaxExpFrames();
        RedrawFaxViewFrames();
    };
    GetFaxComposeServices().createFaxNewFrame = [] { return CreateFaxNewFrame()->FaxNewBar()->Handle(); };
    GetFaxComposeServices().openFaxNewFrame = OpenFaxNewFrame;
    // A file handed over by a later start goes to the compose window made last, which comes up,
    // and so do the number and subject that came with it.
    GetMainFrameServices().addFileToOpenCompose = AddFileToLastFaxNewFrame;
    GetMainFrameServices().addressOpenCompose = AddressLastFaxNewFrame;
    commands.insert(ID_OPTIONS, [](QWidget* owner) {
        CDlgOptionManager options(owner);
        options.exec();
    });
    LinkContactWindows();
    GetMainFrameServices().createAlert = [](QWidget* owner) -> std::unique_ptr<CAlertPopup> {
        auto alert = std::make_unique<CDlgAlert>(owner);
        alert->SetStyle(std::make_unique<CAlertStyle>());
        return alert;
    };
    m_pPanes = std::make_unique<MainWindowPanes>();
    m_pMainFrame = std::make_unique<CMainFrame>();
    // While the user is asked whether the program may end, a later start waits for the answer;
    // from the end of the session on, it waits for this one to end and starts then.
    connect(m_pMainFrame.get(), &CMainFrame::Closing, &m_instance, &CSingleInstance::Hold);
    connect(m_pMainFrame.get(), &CMainFrame::CloseCancelled, &m_instance, &CSingleInstance::Resume);
    connect(m_pMainFrame.get(), &CMainFrame::Ending, &m_instance, &CSingleInstance::SetEnding);
    m_pDoc = std::make_unique<CToviFaxCDoc>(m_pMainFrame.get());
    SetMainWnd(m_pMainFrame->Handle());
    m_pMainFrame->show();
    m_pMainFrame->SetAppLook(0);
    m_pPanes->Attach();
    CFaxManager::LoadFolders();
    // A later start brings this window to the top and hands over its command line.
    connect(&m_instance, &CSingleInstance::CommandLineReceived, m_pMainFrame.get(), [this](const QString& cmdLine) {
        m_pMainFrame->BringToTop();
        m_pMainFrame->OnCopyData(cmdLine);
    });
    // The image editor's word that it saved a fax reaches the window as its message.
    connect(&m_instance, &CSingleInstance::ImageSaved, m_pMainFrame.get(), [this](quint64 token) {
        SendMessage(m_pMainFrame->Handle(), CMainFrame::WM_FAXIMAGE_SAVED, WParam(token));
    });
    m_pMainFrame->OnCopyData(m_strCmdLine);
    // Then what later starts handed over during the log-on, in the order they came.
    m_instance.Resume();
    // What the user prints on the virtual printer comes to a compose window as handed-over files
    // do.
    m_pPrinterWatch = std::make_unique<CPrinterWatch>();
    connect(m_pPrinterWatch.get(), &CPrinterWatch::FileArrived, m_pMainFrame.get(),
            [this](const QString& path) { m_pMainFrame->OpenFilesInCompose(QStringList{path}); });
    if (prefs->m_nRWLogin)
        SendMessage(m_pMainFrame->Handle(), WM_COMMAND, CToviFaxCDoc::ID_SEND_RECEIVE_ALL);
    if (CServer::m_UsrPref.bInterval)
        StartAutoReceiveTimer(CServer::m_UsrPref.nIntervalMin);
    else
        StopAutoReceiveTimer();

    m_pDocshift = std::make_unique<CDocshift>();
    if (m_pDocshift->InitAgent(QString::fromLatin1(kVirtualPrinter), kConversionTimeLimit, false) != 0) {
        AppMessageBox(nullptr, IDS_AGENT_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        m_pDocshift.reset();
        return false;
    }
    CFaxNewBar::SetDocConverter(
        [this](const QString& source, const QString& target, const std::atomic<bool>& stop, unsigned int& reasonId) {
            return ConvertDocByPrinter(source, target, &stop, &reasonId);
        });
    // A stop asked for while the start ran nested event loops must not be lost to the main loop.
    return !StopRequested();
}

bool CToviFaxCApp::StopRequested() const
{
    return m_pSignals && m_pSignals->ReceivedSignal() != 0;
}

bool CToviFaxCApp::ConvertDocByPrinter(const QString& source, const QString& target, const std::atomic<bool>* stop,
                                       unsigned int* reasonId)
{
    const int result = m_pDocshift ? m_pDocshift->ConvertDoc(source, target, stop) : int(CDocshift::NotStarted);
    if (result != CDocshift::Converted && reasonId)
        *reasonId = ConversionFailure(result);
    return result == CDocshift::Converted;
}

int CToviFaxCApp::ExitInstance()
{
    // No printed fax opens a window from here on.
    m_pPrinterWatch.reset();
    // An end that did not come through the window's close (a stop signal) ends the session here,
    // while the window still stands to tell what is not stored.
    const bool sessionEnded = m_pMainFrame != nullptr;
    if (m_pMainFrame)
        m_pMainFrame->EndSession();
    m_pDoc.reset();
    if (m_pMainFrame) {
        SetMainWnd(0);
        m_pPanes->Detach();
        m_pMainFrame.reset();
    }
    m_pPanes.reset();
    UnlinkContactWindows();
    if (m_bLinkworkStarted) {
        // Without a main window no user's session ran: the preferences row holds nothing this
        // run changed.
        if (!sessionEnded)
            CloseSession();
        COPFaxFile::FreeFaxFile();
    }
    if (m_bFirstInstance) {
        DeletePreferences();
        // Deciphered working copies never outlive the program, but for those of fax editors
        // still open: an edit saved there after this exit still reaches the stored fax.
        RemoveTempFiles();
    }
    CFaxNewBar::SetDocConverter(nullptr);
    m_pDocshift.reset();
    if (m_bLinkworkStarted)
        UnInitLinkwork();
    // Until here a second request to stop waits in the pipe instead of cutting the shut-down short.
    m_pSignals.reset();
    // The lock goes last: a start waiting for it opens the user's database, which this process
    // has closed only now.
    m_instance.Release();
    // The update program or a fresh copy of the client starts only once this one has let go of
    // its database, connection and instance lock.
    if (g_bUpdatePending)
        StartProgram(QDir(GetModuleDir()).filePath(QStringLiteral("Updater")), {});
    else if (g_bChangeUser)
        StartProgram(QDir(GetModuleDir()).filePath(QStringLiteral("ToviFaxC")), {});
    return m_nExitCode;
}

void CToviFaxCApp::OnHelp()
{
    const QString path = HelpFilePath();
    if (!QFile::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        AppMessageBox(nullptr, IDS_HELP_MISSING, IDS_CAPTION, MB_OK | MB_ICONWARNING);
}

void CToviFaxCApp::OnHomePage()
{
    QDesktopServices::openUrl(QUrl(LoadUiString(IDS_HOMEPAGE)));
}

void CToviFaxCApp::OnProductInfo()
{
    QDesktopServices::openUrl(QUrl(LoadUiString(IDS_PRODUCTINFO)));
}

void CToviFaxCApp::OnContactUs()
{
    QDesktopServices::openUrl(QUrl(LoadUiString(IDS_CONTACTUS)));
}
