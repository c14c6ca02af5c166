#include "CToviFaxCApp.h"

#include "AppMessageBox.h"
#include "CDlgLogIn.h"
#include "COPFaxFile.h"
#include "CPreferences.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "Linkwork.h"
#include "ShellFiles.h"
#include "UiString.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <cstdlib>
#include <ctime>

namespace {

enum : unsigned int {
    IDS_HELP_MISSING = 1965,
    IDS_HOMEPAGE = 1960,
    IDS_PRODUCTINFO = 1961,
    IDS_CONTACTUS = 1962,
    IDS_CAPTION = 1647,
};

// Advertisements and the working copies of fax pages.
void CreateDataFolders()
{
    for (QString folder : {GetAdvDir(), GetFaxPicDir()}) {
        if (!folder.isEmpty())
            CreateDirs(folder);
    }
}

} // namespace

CToviFaxCApp::CToviFaxCApp(const QString& cmdLine, QObject* parent)
    : QObject(parent), m_strCmdLine(cmdLine), m_instance(CSingleInstance::DefaultKey())
{
}

QString CToviFaxCApp::HelpFilePath()
{
    return QDir(GetModuleDir()).filePath(QStringLiteral("ToviFaxC.html"));
}

bool CToviFaxCApp::InitInstance()
{
    std::srand(unsigned(std::time(nullptr)));
    DialogBuilder::SetTextSource(LoadUiString);
    InstallAppMessageBox();
    m_bLinkworkStarted = InitLinkwork() != 0;
    if (!m_bLinkworkStarted)
        return false;

    // A second start hands its command line to the first and ends before it reads or writes
    // any setting.
    if (!m_instance.TryAcquire()) {
        CSingleInstance::ForwardCommandLine(CSingleInstance::DefaultKey(), m_strCmdLine);
        return false;
    }
    m_bFirstInstance = true;

    CreateDataFolders();
    const CPreferences* prefs = GetPreferences();
    CreateConnect(reinterpret_cast<const char16_t*>(prefs->m_strServerAddress.utf16()), prefs->m_nServerPort);
    StartSendProc();

    CDlgLogIn login;
    if (login.exec() != QDialog::Accepted)
        return false;
    // The user is logged on and the database is open. The main window, which takes over from
    // here (and with it the hand-over of later starts' command lines), is not part of this build:
    // the program ends in order.
    return false;
}

int CToviFaxCApp::ExitInstance()
{
    if (m_bLinkworkStarted) {
        StopSendProc();
        CloseConnect();
        COPFaxFile::FreeFaxFile();
    }
    if (m_bFirstInstance) {
        DeletePreferences();
        // Deciphered working copies never outlive the program.
        RemoveTempFiles();
    }
    m_instance.Release();
    if (m_bLinkworkStarted)
        UnInitLinkwork();
    return 0;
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
