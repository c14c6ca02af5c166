#include "CFaxPreview.h"

#include "AppMessageBox.h"
#include "CAudioPanel.h"
#include "CBaseWnd.h"
#include "CFaxPageTool.h"
#include "CMemBitmap.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "FaxMail.h"
#include "ImageResampler.h"
#include "SkinBitmap.h"
#include "StoredCipher.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstring>

namespace {

constexpr unsigned int kMsgBadPageNumber = 1752;
constexpr unsigned int kMsgFaxGone = 1747;
constexpr unsigned int kAskDeletePages = 1749;
constexpr unsigned int kMsgKeepOnePage = 1750;
constexpr int ID_PAGE_DELETE = 32870;
constexpr unsigned int kCaptionWarning = 1647;
constexpr int kPatternBitmap = 150;
constexpr COLORREF kViewerSkinBase = 0xCD7412;

CFaxPreview::PageChooser& ThePageChooser()
{
    static CFaxPreview::PageChooser chooser;
    return chooser;
}

} // namespace

void CFaxPreview::SetPageChooser(PageChooser chooser)
{
    ThePageChooser() = std::move(chooser);
}

CFaxPreview::CFaxPreview(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_pattern(LoadSkinBitmap(kPatternBitmap))
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pAudioPanel = new CAudioPanel(viewport());
    CBaseWnd::SetSkinBaseColor(0, kViewerSkinBase);
}

CFaxPreview::~CFaxPreview()
{
    DeleteTempCopy();
}

bool CFaxPreview::OpenFaxFile(const QString& strPath, int nFaxID, bool bNoAudit)
{
    m_strFile = IsPathExist(strPath) ? strPath : GetModuleDir() + QStringLiteral("/default.tif");
    m_bNoAudit = bNoAudit;
    m_nFaxID = nFaxID;
    return ShowFile(true);
}

bool CFaxPreview::ReloadFax()
{
    if (!IsPathExist(m_strFile))
        return false;
    return ShowFile(true) && HasPage();
}

bool CFaxPreview::RefreshShownFile()
{
    if (!IsPathExist(m_strShowFile))
        return false;
    return ShowFile(false) && HasPage();
}

bool CFaxPreview::ShowFile(bool bDecipher)
{
    if (bDecipher) {
        // A file that is not enciphered fails to decipher and is shown as it is.
        const QString temp = CreateTimeStampFile(QString());
        if (!temp.isEmpty() && DecryptFileTo(m_strFile, temp, CServer::GetUserInfo().LoginID)) {
            m_strShowFile = temp;
            m_bTempCopy = true;
        } else {
            if (!temp.isEmpty())
                QFile::remove(temp);
            m_strShowFile = m_strFile;
            m_bTempCopy = false;
        }
    }
    m_bAudio = IsWaveAudioFile(m_strShowFile);
    if (m_bAudio)
        RemoveScrollBars();
    LayoutAudioPanel();
    m_pAudioPanel->ReleasePlayer();
    if (m_bAudio && !m_pAudioPanel->StartPlayer(m_strShowFile))
        return false;
    FreePage();
    m_layout.ClearPage();
    m_nPageCount = m_bAudio ? 0 : CountPages(m_strShowFile);
    if (m_nPageCount <= 0 && !m_bAudio)
        return false;
    m_nCurPage = 0;
    if (m_bAudio)
        NotifyPageCounter();
    else
        ShowCurrentPage();
    viewport()->update();
    emit CommandStateChanged();
    return m_bAudio || HasPage();
}

void CFaxPreview::LayoutAudioPanel()
{
    m_pAudioPanel->LayoutAudioPanel(viewport()->size(), m_bAudio, parentWidget() && parentWidget()->isMaximized());
}

int CFaxPreview::CountPages(const QString& strPath)
{
    CxImage image;
    if (!image.Load(strPath))
        return 0;
    return image.GetNumFrames();
}

bool CFaxPreview::LoadPageImage(const QString& strPath, int nIndex)
{
    CxImage image;
    image.SetFrame(nIndex);
    if (!image.Load(strPath) || nIndex >= image.GetNumFrames() || !image.IsValid())
        return false;
    const QImage bits = image.MakeBitmap();
    const int w = bits.width();
    const int h = bits.height();
    m_pageBits.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(m_pageBits.data() + static_cast<size_t>(y) * w, bits.constScanLine(y), static_cast<size_t>(w) * 4);
    m_pPage = std::make_unique<CMemBitmap>(reinterpret_cast<uint8_t*>(m_pageBits.data()), w, h, 32);
    m_layout.SetPage(w, h, image.GetXDPI(), image.GetYDPI());
    return true;
}

void CFaxPreview::FreePage()
{
    m_pPage.reset();
    m_pageBits.clear();
    m_pageBits.shrink_to_fit();
}

void CFaxPreview::ShowCurrentPage()
{
    FreePage();
    m_layout.ClearPage();
    m_nRotate = 0;
    LoadPageImage(m_strShowFile, m_nCurPage);
    RelayoutAfterTurn();
    NotifyPageCounter();
}

// Every new page, and every turn of it, starts fitted and then at 0.4 from its top-left corner.
void CFaxPreview::RelayoutAfterTurn()
{
    m_layout.m_nClientWidth = viewport()->width();
    m_layout.m_nClientHeight = viewport()->height();
    m_layout.FitToWindow();
    if (m_layout.SetZoom(0.4, CPreviewLayout::ZOOM_SET)) {
        m_layout.ScrollReset();
        RefreshClient();
    }
    RenderView();
    viewport()->update();
    emit CommandStateChanged();
}

void CFaxPreview::CloseFax()
{
    FreePage();
    m_layout.ClearPage();
    m_display.clear();
    m_nPageCount = 0;
    m_nCurPage = 0;
    DeleteTempCopy();
    m_bAudio = false;
    m_pAudioPanel->CloseAudio();
    viewport()->update();
    emit CommandStateChanged();
}

void CFaxPreview::DeleteTempCopy()
{
    if (m_bTempCopy && !m_strShowFile.isEmpty()) {
        QFile::remove(m_strShowFile);
        m_strShowFile.clear();
    }
    m_bTempCopy = false;
}

bool CFaxPreview::IsCommandEnabled(int nID) const
{
    if (nID == ID_PAGE_DELETE)
        return ThePageChooser() && !m_bAudio && m_nPageCount >= 1;
    return IsPreviewCommandEnabled(nID, HasPage(), m_layout.m_dZoom, m_nCurPage, m_nPageCount);
}

bool CFaxPreview::OnCommand(int nID)
{
    if (!IsCommandEnabled(nID))
        return false;
    switch (nID) {
    case ID_VIEW_ZOOMIN: OnZoomIn(); return true;
    case ID_VIEW_ZOOMOUT: OnZoomOut(); return true;
    case ID_VIEW_ROTATELEFT: OnRotateLeft(); return true;
    case ID_VIEW_ROTATERIGHT: OnRotateRight(); return true;
    case ID_VIEW_ORIGINALSIZE: OnOriginalSize(); return true;
    case ID_VIEW_FITWINDOW: OnFitToWindow(); return true;
    case ID_VIEW_FIRSTPAGE: OnFirstPage(); return true;
    case ID_VIEW_PREVPAGE: OnPrevPage(); return true;
    case ID_VIEW_NEXTPAGE: OnNextPage(); return true;
    case ID_VIEW_LASTPAGE: OnLastPage(); return true;
    case ID_PAGE_DELETE: OnDeletePages(); return true;
    default: return false;
    }
}

void CFaxPreview::ApplyZoom(double dValue, CPreviewLayout::ZoomMode mode)
{
    if (m_layout.SetZoom(dValue, mode)) {
        RefreshClient();
        RenderView();
        viewport()->update();
    }
    emit CommandStateChanged();
}

void CFaxPreview::OnZoomIn()
{
    ApplyZoom(1, CPreviewLayout::ZOOM_STEP);
}

void CFaxPreview::OnZoomOut()
{
    ApplyZoom(-1, CPreviewLayout::ZOOM_STEP);
}

void CFaxPreview::OnOriginalSize()
{
    if (HasPage() && std::abs(m_layout.m_dZoom - 1) > 0.01)
        ApplyZoom(1, CPreviewLayout::ZOOM_SET);
}

void CFaxPreview::OnFitToWindow()
{
    m_layout.m_nClientWidth = viewport()->width();
    m_layout.m_nClientHeight = viewport()->height();
    m_layout.FitToWindow();
    RemoveScrollBars();
    RenderView();
    viewport()->update();
}

void CFaxPreview::OnRotateLeft()
{
    Rotate(false);
}

void CFaxPreview::OnRotateRight()
{
    Rotate(true);
}

// Only the shown copy turns; the file keeps its pages, and the next page comes upright again.
void CFaxPreview::Rotate(bool bRight)
{
    if (!HasPage())
        return;
    m_nRotate = (m_nRotate + (bRight ? 90 : 270)) % 360;
    if (bRight)
        m_pPage->Rotate90();
    else
        m_pPage->Rotate270();
    m_layout.TurnPage();
    RelayoutAfterTurn();
}

void CFaxPreview::OnFirstPage()
{
    const int n = PageAfterMove(PAGE_FIRST, m_nCurPage, m_nPageCount);
    if (n >= 0) {
        m_nCurPage = n;
        ShowCurrentPage();
    }
}

void CFaxPreview::OnPrevPage()
{
    const int n = PageAfterMove(PAGE_PREV, m_nCurPage, m_nPageCount);
    if (n >= 0) {
        m_nCurPage = n;
        ShowCurrentPage();
    }
}

void CFaxPreview::OnNextPage()
{
    const int n = PageAfterMove(PAGE_NEXT, m_nCurPage, m_nPageCount);
    if (n >= 0) {
        m_nCurPage = n;
        ShowCurrentPage();
    }
}

void CFaxPreview::OnLastPage()
{
    const int n = PageAfterMove(PAGE_LAST, m_nCurPage, m_nPageCount);
    if (n >= 0) {
        m_nCurPage = n;
        ShowCurrentPage();
    }
}

void CFaxPreview::OnGotoPage(const QString& text)
{
    const int n = PageFromText(text, m_nPageCount);
    if (n < 0) {
        NotifyPageCounter();
        AppMessageBox(this, kMsgBadPageNumber, kCaptionWarning, MB_ICONWARNING | MB_OK);
        return;
    }
    m_nCurPage = n;
    ShowCurrentPage();
}

void CFaxPreview::OnFaxImageRefresh()
{
    CloseFax();
    if (!ReloadFax())
        AppMessageBox(this, kMsgFaxGone, kCaptionWarning, MB_ICONWARNING | MB_OK);
}

bool CFaxPreview::ViewScrollOn() const
{
    return GetPreferences()->m_nViewScroll != 0;
}

// The bars follow the layout after a zoom: shown where the page is larger than the client.
void CFaxPreview::RefreshClient()
{
    if (!ViewScrollOn())
        return;
    const PageRect& page = m_layout.m_rcPage;
    const PageRect& view = m_layout.m_rcView;
    UpdateScrollBars(page.Width() > view.Width(), page.Width(), view.Width(), m_layout.m_nScrollX,
                     page.Height() > view.Height(), page.Height(), view.Height(), m_layout.m_nScrollY);
}

void CFaxPreview::RemoveScrollBars()
{
    UpdateScrollBars(false, 0, 0, 0, false, 0, 0, 0);
}

void CFaxPreview::UpdateScrollBars(bool bHorz, int hMax, int hPage, int hPos, bool bVert, int vMax, int vPage,
                                   int vPos)
{
    m_bSettingBars = true;
    horizontalScrollBar()->setRange(0, bHorz ? hMax - hPage : 0);
    horizontalScrollBar()->setPageStep(bHorz ? hPage : 0);
    horizontalScrollBar()->setValue(bHorz ? hPos : 0);
    verticalScrollBar()->setRange(0, bVert ? vMax - vPage : 0);
    verticalScrollBar()->setPageStep(bVert ? vPage : 0);
    verticalScrollBar()->setValue(bVert ? vPos : 0);
    // Showing or hiding a bar resizes the client, which lays the page out again.
    setHorizontalScrollBarPolicy(bHorz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bVert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_bSettingBars = false;
}

void CFaxPreview::ScrollBy(int dx, int dy)
{
    const bool bChanged = m_layout.ScrollPage(dx, dy);
    RenderView();
    m_ptAnchor = m_ptCursor;
    if (ViewScrollOn()) {
        const PageRect& page = m_layout.m_rcPage;
        const PageRect& view = m_layout.m_rcView;
        UpdateScrollBars(view.Width() < page.Width(), page.Width(), view.Width(), m_layout.m_nScrollX,
                         view.Height() < page.Height(), page.Height(), view.Height(), m_layout.m_nScrollY);
    }
    if (bChanged)
        viewport()->update();
}

void CFaxPreview::scrollContentsBy(int dx, int dy)
{
    if (m_bSettingBars || !HasPage())
        return;
    // Qt reports how far the contents move; the page offset moves the other way.
    ScrollBy(-dx, -dy);
}

void CFaxPreview::RenderView()
{
    const PageRect view = m_layout.m_rcView;
    if (!HasPage() || view.IsEmpty()) {
        m_display.clear();
        return;
    }
    const PageRect src = m_layout.m_rcSource;
    const int w = m_layout.m_nImageWidth;
    const int h = m_layout.m_nImageHeight;
    const bool bInside = src.left >= 0 && src.top >= 0 && src.right <= w && src.bottom <= h;
    m_display.assign(static_cast<size_t>(view.Width()) * view.Height(), 0);
    if (!bInside || src.IsEmpty())
        return;
    std::vector<uint32_t> source(static_cast<size_t>(src.Width()) * src.Height());
    if (!m_pPage->CopyRectOut(source.data(), src.left, h - src.bottom, src.Width(), src.Height()))
        return;
    CMemBitmap srcBitmap(reinterpret_cast<uint8_t*>(source.data()), src.Width(), src.Height(), 32);
    CMemBitmap display(reinterpret_cast<uint8_t*>(m_display.data()), view.Width(), view.Height(), 32);
    ImageResampler resampler;
    resampler.Init(RESAMPLE_BILINEAR, RESAMPLE_BILINEAR, view.Width(), view.Height(), src.Width(), src.Height());
    resampler.Process(display, 0, 0, srcBitmap, 0, 0);
}

void CFaxPreview::paintEvent(QPaintEvent*)
{
    QPainter dc(viewport());
    const QRect client = viewport()->rect();
    const QBrush pattern = m_pattern.isNull() ? QBrush(Qt::gray) : QBrush(m_pattern);
    const PageRect view = m_layout.m_rcView;
    if (!HasPage() || view.IsEmpty() || m_display.empty()) {
        dc.fillRect(client, pattern);
        return;
    }
    QImage picture(reinterpret_cast<const uchar*>(m_display.data()), view.Width(), view.Height(), view.Width() * 4,
                   QImage::Format_RGB32);
    dc.drawImage(QPoint(view.left, view.top), picture);
    dc.fillRect(QRect(0, 0, client.width(), view.top), pattern);
    dc.fillRect(QRect(0, view.bottom, client.width(), client.height() - view.bottom), pattern);
    dc.fillRect(QRect(0, view.top, view.left, view.Height()), pattern);
    dc.fillRect(QRect(view.right, view.top, client.width() - view.right, view.Height()), pattern);
}

void CFaxPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayoutAudioPanel();
    m_ptCursor = QPoint(-1, -1);
    if (m_bSettingBars) {
        // A bar appearing or going resizes the client in the middle of a layout: lay out again after it.
        if (!m_bRelayoutPending) {
            m_bRelayoutPending = true;
            QTimer::singleShot(0, this, [this] {
                m_bRelayoutPending = false;
                m_layout.m_nClientWidth = viewport()->width();
                m_layout.m_nClientHeight = viewport()->height();
                ApplyZoom(1, CPreviewLayout::ZOOM_RELAYOUT);
            });
        }
        return;
    }
    m_layout.m_nClientWidth = viewport()->width();
    m_layout.m_nClientHeight = viewport()->height();
    ApplyZoom(1, CPreviewLayout::ZOOM_RELAYOUT);
    viewport()->update();
}

void CFaxPreview::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if ((event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) && m_layout.IsPageLargerThanClient()
        && pt.x() >= m_layout.m_rcView.left && pt.x() < m_layout.m_rcView.right && pt.y() >= m_layout.m_rcView.top
        && pt.y() < m_layout.m_rcView.bottom) {
        m_bDragging = true;
        m_ptAnchor = pt;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CFaxPreview::mouseMoveEvent(QMouseEvent* event)
{
    m_ptCursor = event->position().toPoint();
    const PageRect& view = m_layout.m_rcView;
    const bool bOverPage = m_layout.IsPageLargerThanClient() && m_ptCursor.x() >= view.left
                           && m_ptCursor.x() < view.right && m_ptCursor.y() >= view.top && m_ptCursor.y() < view.bottom;
    if (bOverPage)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    if (m_bDragging && HasPage())
        ScrollBy(m_ptAnchor.x() - m_ptCursor.x(), m_ptAnchor.y() - m_ptCursor.y());
}

void CFaxPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        m_bDragging = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CFaxPreview::wheelEvent(QWheelEvent* event)
{
    if (m_layout.m_dZoom > 0)
        ApplyZoom(event->angleDelta().y() / 120.0, CPreviewLayout::ZOOM_STEP);
    event->accept();
}

void CFaxPreview::OnDeletePages()
{
    std::vector<int32_t> pages;
    if (ThePageChooser() && ThePageChooser()(this, m_nPageCount, pages))
        DeletePages(pages);
}

bool CFaxPreview::DeletePages(const std::vector<int32_t>& pages)
{
    if (static_cast<int>(pages.size()) == m_nPageCount) {
        AppMessageBox(this, kMsgKeepOnePage, kCaptionWarning, MB_ICONWARNING | MB_OK);
        return false;
    }
    if (AppMessageBox(this, kAskDeletePages, kCaptionWarning, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return false;
    CFaxPageTool tool;
    const bool bDeleted = tool.DeletePages(m_strShowFile, pages) && WriteBackStoredFile();
    if (bDeleted) {
        CloseFax();
        if (!ReloadFax())
            AppMessageBox(this, kMsgFaxGone, kCaptionWarning, MB_ICONWARNING | MB_OK);
    }
    return bDeleted;
}

// The stored file gets the changed pages only when it is the enciphered original of the shown
// copy; it is enciphered beside itself and renamed into place, so it is never left plain or
// half-written.
bool CFaxPreview::WriteBackStoredFile()
{
    if (!m_bTempCopy)
        return true;
    const QString cipher = CreateTimeStampFile(QString());
    const bool bWritten = !cipher.isEmpty() && CopyFileData(cipher, m_strShowFile)
                          && EncryptFile(cipher, CServer::GetUserInfo().LoginID) && ReplaceFileData(m_strFile, cipher);
    if (!cipher.isEmpty())
        QFile::remove(cipher);
    return bWritten;
}
