/*
 * Builds the common shell of a fax window around one preview frame and keeps its commands' states
 * fresh. A derived window docks its pane, makes its ribbon and status bar, and starts the updates.
 * From then on a timer and window activation both lead to its own UpdateCommandUI, until closing
 * stops the timer. The static helpers act on a whole list of such windows.
 */
#include "CPaneFrame.h"

#include "CFaxPreviewFrame.h"
#include "CKeyLocks.h"
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "SkinBitmap.h"
#include "UiString.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kUpdateInterval = 500;
} // namespace

CPaneFrame::CPaneFrame(QWidget* parent)
    : QMainWindow(parent)
    , m_pPreviewFrame(new CFaxPreviewFrame(this))
{
    setCentralWidget(m_pPreviewFrame);
}

CFaxPreview* CPaneFrame::GetPreview() const
{
    return m_pPreviewFrame->GetPreview();
}

QDockWidget* CPaneFrame::NewPaneDock(int nID)
{
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QString::number(nID));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::TopDockWidgetArea);
    // An empty widget takes the place of the title bar, which would still be drawn with all dock
    // features off.
    dock->setTitleBarWidget(new QWidget(dock));
    return dock;
}

void CPaneFrame::CreateStatusBar()
{
    statusBar()->setObjectName(QString::number(ID_STATUS_BAR));
    m_indicators = CKeyLocks::AddIndicators(statusBar());
}

void CPaneFrame::ShowIndicators()
{
    CKeyLocks::ShowIndicators(m_indicators);
}

void CPaneFrame::StartCommandUpdates()
{
    // The pointer is null until this call, which closeEvent allows for. A second call would leave
    // the first timer running beside the new one.
    m_pUpdateTimer = new QTimer(this);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &CPaneFrame::UpdateCommandUI);
    m_pUpdateTimer->start(kUpdateInterval);
}

void CPaneFrame::RedrawFrames(const std::vector<CPaneFrame*>& frames)
{
    for (CPaneFrame* frame : frames) {
        // findChildren goes down the whole tree, not just the direct children; update only queues
        // the painting.
        for (QWidget* child : frame->findChildren<QWidget*>())
            child->update();
        frame->update();
    }
}

bool CPaneFrame::CloseFrames(const std::vector<CPaneFrame*>& frames)
{
    // A window that keeps itself open (its draft question answered 取消) cancels the whole close:
    // the windows after it are neither asked nor closed.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (!(*it)->close())
            return false;
    return true;
}

// A derived window that refuses to close has to do so before calling this: nothing here starts the
// timer again.
void CPaneFrame::closeEvent(QCloseEvent* event)
{
    if (m_pUpdateTimer)
        m_pUpdateTimer->stop();
    QMainWindow::closeEvent(event);
}

void CPaneFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event also comes when the window loses activation; only the gain needs fresh states.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateCommandUI();
}

std::pair<CMFCRibbonBar*, CMFCRibbonCategory*> CPaneFrame::CreateFaxRibbon(unsigned int nMenuText, unsigned int nCategoryText)
{
    auto* ribbon = new CMFCRibbonBar(this);
    ribbon->SetApplicationButton(ID_APP_BUTTON, LoadSkinBitmap(kAppButtonBitmap), LoadUiString(nMenuText),
                                 QSize(kAppButtonSize, kAppButtonSize));
    CMFCRibbonCategory* category =
        ribbon->AddCategory(LoadUiString(nCategoryText), LoadSkinBitmap(kSmallImages), LoadSkinBitmap(kLargeImages));
    setMenuWidget(ribbon);
    return {ribbon, category};
}
