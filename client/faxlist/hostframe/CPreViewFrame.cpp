/*
 * Joins a page viewer to a toolbar: button commands go to the viewer, and its page counter and
 * state signals come back to refresh the bar. A global pointer to the frame made last lets callers
 * ask for that refresh without holding the frame. The handlers need the bar that OnCreate makes.
 */
#include "CPreViewFrame.h"

#include "CFaxPreview.h"
#include "CToolbarEx.h"
#include "UiString.h"

CPreViewFrame* g_pPreViewFrame = nullptr;

namespace {

constexpr int kPageBarId = 171;
// The cover and footer previews' page toolbar: the viewer's buttons without the editing ones.
constexpr int kCoverPageBar = 187;

} // namespace

CPreViewFrame::CPreViewFrame()
{
    g_pPreViewFrame = this;
}

CPreViewFrame::~CPreViewFrame()
{
    // A newer frame may have taken the pointer over, and then it must stay.
    if (g_pPreViewFrame == this)
        g_pPreViewFrame = nullptr;
}

void CPreViewFrame::RefreshToolbar()
{
    if (g_pPreViewFrame)
        g_pPreViewFrame->UpdateCommandUI();
}

CFaxPreview* CPreViewFrame::GetPreview() const
{
    return qobject_cast<CFaxPreview*>(GetActiveView());
}

bool CPreViewFrame::OnCreate(CFrameCreateContext* pContext)
{
    // The base makes the view that GetPreview returns, so it has to run before the signals are
    // connected.
    if (!CFrameBase::OnCreate(pContext))
        return false;
    m_wndPageBar = new CToolbarEx(LoadUiString(kPageBarTitle), kPageBarId, this);
    m_wndPageBar->LoadToolBar(kCoverPageBar, {ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ROTATELEFT, ID_VIEW_ROTATERIGHT,
                                              ID_VIEW_ORIGINALSIZE, ID_VIEW_FITWINDOW, 0, ID_VIEW_FIRSTPAGE,
                                              ID_VIEW_PREVPAGE, ID_VIEW_PAGEBOX, ID_VIEW_NEXTPAGE, ID_VIEW_LASTPAGE});
    if (!m_wndPageBar->CreatePageBox(this, kPageBoxIndex, ID_VIEW_PAGEBOX, kPageBoxWidth))
        return false;
    addToolBar(Qt::TopToolBarArea, m_wndPageBar);
    connect(m_wndPageBar, &CToolbarEx::Command, this, &CPreViewFrame::OnCmdMsg);
    if (CFaxPreview* view = GetPreview()) {
        connect(view, &CFaxPreview::PreviewPageCounter, this, &CPreViewFrame::OnPageCounter);
        connect(view, &CFaxPreview::CommandStateChanged, this, &CPreViewFrame::UpdateCommandUI);
    }
    // Gives the page box its first text and the buttons their first state, before any signal
    // arrives.
    OnPageCounter(0, 0);
    return true;
}

void CPreViewFrame::OnCmdMsg(int nID)
{
    CFaxPreview* view = GetPreview();
    // The page box's text is used only if the viewer declined the command and has the page box
    // enabled.
    if (view && !view->OnCommand(nID) && nID == ID_VIEW_PAGEBOX && view->IsCommandEnabled(ID_VIEW_PAGEBOX))
        view->OnGotoPage(m_wndPageBar->GetPageText());
    UpdateCommandUI();
}

void CPreViewFrame::OnPageCounter(int nCurPage, int nPageCount)
{
    m_wndPageBar->SetPageText(CToolbarEx::PageCounterText(nCurPage, nPageCount));
    UpdateCommandUI();
}

void CPreViewFrame::UpdateCommandUI()
{
    CFaxPreview* view = GetPreview();
    // Without a viewer every id is reported as disabled.
    m_wndPageBar->UpdateCmdUI([view](int nID) { return view && view->IsCommandEnabled(nID); });
}
