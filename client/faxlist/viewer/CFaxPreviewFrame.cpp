#include "CFaxPreviewFrame.h"

#include "CFaxPreview.h"
#include "CommonText.h"
#include "UiString.h"

#include <QAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

bool g_bComposePreview = false;

namespace {

constexpr int kPageBarId = 190;
constexpr int kHeaderBarId = 189;
// The toolbars' pictures: the page toolbar of the main, approval and reading windows, the compose
// window's, and the header and footer position bar's.
constexpr int kViewPageBar = 117;
constexpr int kComposePageBar = 174;
constexpr int kHeaderBar = 188;
constexpr unsigned int kHeaderBarTitle = 1979;
constexpr int ID_HEADER_POSITION = 32873;
constexpr int ID_HEADER_ADD = 32874;
constexpr int ID_HEADER_CANCEL = 32875;
constexpr int kHeaderBoxWidth = 90;
// The overlay moves at most one A4 page's length (in square pixels) above or below the page top.
constexpr int kHeaderRange = 2292;
// The edit and approval buttons follow the main fax list (its selection, the connection), which
// changes without the viewer knowing: the buttons are looked at again twice a second.
constexpr int kCommandUpdateMs = 500;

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
        m_wndPageBar->LoadToolBar(kComposePageBar, {ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ROTATELEFT,
                                                    ID_VIEW_ROTATERIGHT, ID_VIEW_ORIGINALSIZE, ID_VIEW_FITWINDOW, 0,
                                                    ID_VIEW_FIRSTPAGE, ID_VIEW_PREVPAGE, ID_VIEW_PAGEBOX,
                                                    ID_VIEW_NEXTPAGE, ID_VIEW_LASTPAGE, 0, 32862, 32867, 32870,
                                                    32871, 32872});
    else
        m_wndPageBar->LoadToolBar(kViewPageBar, {ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ROTATELEFT,
                                                 ID_VIEW_ROTATERIGHT, ID_VIEW_ORIGINALSIZE, ID_VIEW_FITWINDOW, 0,
                                                 ID_VIEW_FIRSTPAGE, ID_VIEW_PREVPAGE, ID_VIEW_PAGEBOX, ID_VIEW_NEXTPAGE,
                                                 ID_VIEW_LASTPAGE, 0, 32866, 32868, 32870});
    m_wndPageBar->CreatePageBox(this, kPageBoxIndex, ID_VIEW_PAGEBOX, kPageBoxWidth);
    connect(m_wndPageBar, &CToolbarEx::Command, this, &CFaxPreviewFrame::OnCmdMsg);
    CreateHeaderBar();

    m_pPreview = new CFaxPreview(this);
    setCentralWidget(m_pPreview);
    connect(m_pPreview, &CFaxPreview::PreviewPageCounter, this, &CFaxPreviewFrame::OnPageCounter);
    connect(m_pPreview, &CFaxPreview::CommandStateChanged, this, &CFaxPreviewFrame::UpdateCommandUI);
    connect(m_pPreview, &CFaxPreview::OverlayBarRequest, this, &CFaxPreviewFrame::ShowOverlayBar);
    OnPageCounter(0, 0);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateCommandUI();
    });
    timer->start(kCommandUpdateMs);
}

void CFaxPreviewFrame::CreateHeaderBar()
{
    m_wndHeaderBar = new CToolbarEx(LoadUiString(kHeaderBarTitle), kHeaderBarId, this);
    addToolBar(Qt::TopToolBarArea, m_wndHeaderBar);
    m_wndHeaderBar->LoadToolBar(kHeaderBar, {ID_HEADER_POSITION, ID_HEADER_ADD, ID_HEADER_CANCEL});
    for (int nID : {ID_HEADER_ADD, ID_HEADER_CANCEL})
        m_wndHeaderBar->Action(nID)->setEnabled(true);
    connect(m_wndHeaderBar, &CToolbarEx::Command, this, &CFaxPreviewFrame::OnHeaderCmdMsg);

    // The box takes any number typed; one beyond the range is put back into it by the bar itself.
    // It stands in place of the position button.
    m_wndHeaderPos = new QSpinBox(m_wndHeaderBar);
    m_wndHeaderPos->setObjectName(QString::number(ID_HEADER_POSITION));
    m_wndHeaderPos->setRange(-99999, 99999);
    m_wndHeaderPos->setFixedWidth(kHeaderBoxWidth);
    const QString tip = LoadUiString(ID_HEADER_POSITION);
    m_wndHeaderPos->setToolTip(tip.left(tip.indexOf(QLatin1Char('\n'))));
    m_wndHeaderBar->ReplaceButton(m_wndHeaderBar->Action(ID_HEADER_POSITION), m_wndHeaderPos);
    connect(m_wndHeaderPos, &QSpinBox::textChanged, this, &CFaxPreviewFrame::OnHeaderPositionChanged);
    // Enter in the box adds the header or footer, as the box's own command.
    if (auto* edit = m_wndHeaderPos->findChild<QLineEdit*>())
        connect(edit, &QLineEdit::returnPressed, this, [this] { OnHeaderCmdMsg(ID_HEADER_POSITION); });
    ShowOverlayBar(false);
}

void CFaxPreviewFrame::ShowOverlayBar(bool bShow)
{
    if (bShow) {
        const QSignalBlocker quiet(m_wndHeaderPos);
        m_wndHeaderPos->setValue(0);
    }
    m_wndHeaderBar->setVisible(bShow);
}

bool CFaxPreviewFrame::ReadPositionBox(const QString& text, int& v)
{
    v = ReadLeadingInt(QString(text).remove(QLatin1Char(',')));
    if (v >= -kHeaderRange && v <= kHeaderRange)
        return true;
    v = std::clamp(v, -kHeaderRange, kHeaderRange);
    return false;
}

void CFaxPreviewFrame::SendPosition(unsigned int msg, const QString& text)
{
    int v = 0;
    if (ReadPositionBox(text, v))
        SendToPreview(msg, v);
    else
        m_wndHeaderPos->setValue(v);
}

void CFaxPreviewFrame::OnHeaderPositionChanged(const QString& text)
{
    SendPosition(CFaxPreview::WM_PREVIEW_HEADERMOVE, text);
}

void CFaxPreviewFrame::OnHeaderCmdMsg(int nID)
{
    if (nID == ID_HEADER_CANCEL)
        SendToPreview(CFaxPreview::WM_PREVIEW_HEADERCANCEL);
    else
        SendPosition(CFaxPreview::WM_PREVIEW_HEADERAPPLY, m_wndHeaderPos->text());
}

void CFaxPreviewFrame::SendToPreview(unsigned int msg, int v)
{
    if (m_pPreview)
        SendMessage(m_pPreview->Handle(), msg, static_cast<WParam>(static_cast<qintptr>(v)));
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
