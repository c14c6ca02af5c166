#include "CToviImageApp.h"

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CToviImageDoc.h"
#include "ImageEditorArgs.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

CToviImageApp* g_pApp = nullptr;

} // namespace

CToviImageApp::CToviImageApp(const QStringList& arguments)
    : m_arguments(arguments), m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    g_pApp = this;
}

CToviImageApp::~CToviImageApp()
{
    delete m_pMainFrame;
    if (g_pApp == this)
        g_pApp = nullptr;
}

CToviImageApp* CToviImageApp::Instance()
{
    return g_pApp;
}

bool CToviImageApp::InitInstance()
{
    if (!CheckImageArgs(ParseImageArgs(m_arguments)))
        return false;
    m_pMainFrame = new CMainFrame;
    // Shown before any document is added: a window added to the tabs of a hidden frame is not
    // made a tab, and stays an inner window that loses the commands on the first click outside.
    m_pMainFrame->show();
    if (!g_strWorkFile.isEmpty() && QFileInfo::exists(g_strWorkFile))
        OpenDocumentFile(g_strWorkFile);
    else if (!g_strWorkFile.isEmpty())
        // A named file that is not there gets the same clear word as one that cannot be read.
        CToviImageDoc().OnOpenDocument(g_strWorkFile);
    for (const QString& file : PlainFileArgs(m_arguments))
        OpenDocumentFile(file);
    return true;
}

void CToviImageApp::ExitInstance()
{
    RemoveWorkCopy();
}

void CToviImageApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(m_pPrinter.get(), m_pMainFrame);
    dialog.exec();
}

CChildFrame* CToviImageApp::AddDocument(CToviImageDoc* doc)
{
    auto* child = new CChildFrame(doc);
    m_pMainFrame->MdiArea()->addSubWindow(child);
    child->show();
    m_pMainFrame->MdiArea()->setActiveSubWindow(child);
    m_pMainFrame->FillPageBox(doc->GetPageCount());
    m_pMainFrame->SelectPage(doc->GetCurrentPage());
    m_pMainFrame->UpdateCommands();
    connect(doc, &CToviImageDoc::Updated, m_pMainFrame, &CMainFrame::UpdateCommands);
    return child;
}

CChildFrame* CToviImageApp::OpenDocumentFile(const QString& path)
{
    auto* doc = new CToviImageDoc;
    if (!doc->OnOpenDocument(path)) {
        delete doc;
        return nullptr;
    }
    return AddDocument(doc);
}

CChildFrame* CToviImageApp::OnFileNew()
{
    auto* doc = new CToviImageDoc;
    if (!doc->OnNewDocument()) {
        delete doc;
        return nullptr;
    }
    return AddDocument(doc);
}
