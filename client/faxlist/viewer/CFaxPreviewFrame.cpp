#include "CFaxPreviewFrame.h"

#include "CFaxPreview.h"
#include "UiString.h"

bool g_bComposePreview = false;

namespace {

constexpr int kPageBarId = 190;

} // namespace

CFaxPreviewFrame::CFaxPreviewFrame(QWidget* parent)
    : QMainWindow(parent)
    , m_bCompose(g_bComposePreview)
{
    setWindowFlags(Qt::Widget);
    m_wndPageBar = new CToolbarEx(LoadUiString(kPageBarTitle), kPageBarId, this);
    addToolBar(Qt::TopToolBarArea, m_wndPageBar);
    // The viewer's buttons, then the editing buttons: the compose window's (seal, header and
    // footer, delete pages, cover, ...) or the main, approval and reading windows' (edit in the
    // image editor, approve, delete pages).
    if (m_bCompose)
        m_wndPageBar->LoadToolBar({ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ROTATELEFT, ID_VIEW_ROTATERIGHT,
                                   ID_VIEW_ORIGINALSIZE, ID_VIEW_FITWINDOW, 0, ID_VIEW_FIRSTPAGE, ID_VIEW_PREVPAGE,
                                   ID_VIEW_PAGEBOX, ID_VIEW_NEXTPAGE, ID_VIEW_LASTPAGE, 0, 32862, 32867, 32870, 32871,
                                   32872});
    else
        m_wndPageBar->LoadToolBar({ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ROTATELEFT, ID_VIEW_ROTATERIGHT,
                                   ID_VIEW_ORIGINALSIZE, ID_VIEW_FITWINDOW, 0, ID_VIEW_FIRSTPAGE, ID_VIEW_PREVPAGE,
                                   ID_VIEW_PAGEBOX, ID_VIEW_NEXTPAGE, ID_VIEW_LASTPAGE, 0, 32866, 32868, 32870});
    m_wndPageBar->CreatePageBox(this, kPageBoxIndex, ID_VIEW_PAGEBOX, kPageBoxWidth);
    connect(m_wndPageBar, &CToolbarEx::Command, this, &CFaxPreviewFrame::OnCmdMsg);

    m_pPreview = new CFaxPreview(this);
    setCentralWidget(m_pPreview);
    connect(m_pPreview, &CFaxPreview::PreviewPageCounter, this, &CFaxPreviewFrame::OnPageCounter);
    connect(m_pPreview, &CFaxPreview::CommandStateChanged, this, &CFaxPreviewFrame::UpdateCommandUI);
    OnPageCounter(0, 0);
}

// The viewer runs its own commands; the page box's is the frame's.
void CFaxPreviewFrame::OnCmdMsg(int nID)
{
    if (nID == ID_VIEW_PAGEBOX)
        OnGotoPage();
    else if (m_pPreview)
        m_pPreview->OnCommand(nID);
    UpdateCommandUI();
}

bool CFaxPreviewFrame::OpenFax(const QString& strPath, int nFaxID, bool bNoAudit)
{
    if (strPath.isEmpty() || !m_pPreview)
        return false;
    return m_pPreview->OpenFaxFile(strPath, nFaxID, bNoAudit);
}

bool CFaxPreviewFrame::ReloadFax()
{
    return m_pPreview && m_pPreview->ReloadFax();
}

void CFaxPreviewFrame::CloseFax()
{
    if (m_pPreview)
        m_pPreview->CloseFax();
}

void CFaxPreviewFrame::OnPageCounter(int nCurPage, int nPageCount)
{
    m_wndPageBar->SetPageText(CToolbarEx::PageCounterText(nCurPage, nPageCount));
    UpdateCommandUI();
}

void CFaxPreviewFrame::OnGotoPage()
{
    if (m_pPreview && m_pPreview->IsCommandEnabled(ID_VIEW_PAGEBOX))
        m_pPreview->OnGotoPage(m_wndPageBar->GetPageText());
}

void CFaxPreviewFrame::UpdateCommandUI()
{
    m_wndPageBar->UpdateCmdUI([this](int nID) { return m_pPreview && m_pPreview->IsCommandEnabled(nID); });
}
