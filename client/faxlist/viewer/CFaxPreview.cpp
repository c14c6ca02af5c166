#include "CFaxPreview.h"

#include "AppMessageBox.h"
#include "CAudioPanel.h"
#include "CBaseWnd.h"
#include "CDBCover.h"
#include "CDBFooter.h"
#include "CFaxListCommands.h"
#include "CFaxPageTool.h"
#include "CMemBitmap.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CToviFaxCView.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "FaxMail.h"
#include "FaxPageStamp.h"
#include "ImageResampler.h"
#include "PreviewDialogs.h"
#include "ShellCipher.h"
#include "SkinBitmap.h"
#include "WidgetWnd.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <cstring>

namespace {

constexpr unsigned int kMsgBadPageNumber = 1752;
constexpr unsigned int kMsgFaxGone = 1747;
constexpr unsigned int kMsgNoImageEditor = 1748;
constexpr unsigned int kAskDeletePages = 1749;
constexpr unsigned int kMsgKeepOnePage = 1750;
constexpr unsigned int kCaptionWarning = 1647;
constexpr int ID_FAX_STAMP = 32862;
constexpr int ID_FAX_IMAGEEDIT = 32867;
constexpr int ID_PAGE_DELETE = 32870;
constexpr int ID_FAX_HEADERFOOTER = 32871;
constexpr int ID_FAX_COVER = 32872;
// The approval button of the page toolbar; the edit button carries the list's own id (ID_FAX_EDIT).
constexpr int ID_FAX_AUDIT = 32868;
constexpr int kPatternBitmap = 150;
const QColor kVoiceGround(236, 243, 252);
constexpr COLORREF kViewerSkinBase = 0xCD7412;
// Seals and overlays are drawn and stamped with their white left out.
constexpr uint32_t kTransparentWhite = 0xFFFFFF;

int32_t Trunc(double d)
{
    return static_cast<int32_t>(d);
}

// The picture for drawing over the page, its white pixels see-through.
QImage WhiteTransparent(const CxImage& picture)
{
    QImage image = picture.MakeBitmap().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == kTransparentWhite)
                line[x] = 0;
    }
    return image;
}

// The text between '|' of a seal item list, each trimmed.
bool HasSealItem(const QString& items, const QString& item)
{
    const QStringList pieces = items.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        if (piece.trimmed() == item)
            return true;
    return false;
}

void AppendSealItem(QString& items, const QString& item)
{
    if (!items.isEmpty())
        items += QLatin1Char('|');
    items += item;
}

} // namespace

CFaxPreview::CFaxPreview(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_pattern(LoadSkinBitmap(kPatternBitmap))
    , m_voicePicture(QStringLiteral(":/bitmaps/voice-message.png"))
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pAudioPanel = new CAudioPanel(viewport());
    CBaseWnd::SetSkinBaseColor(0, kViewerSkinBase);
    // One handle serves the messages and the message boxes this viewer owns.
    m_hWnd = RegisterWidgetWnd(this, [this](unsigned int msg, WParam wParam, LParam lParam) {
        return OnMessage(msg, wParam, lParam);
    });
}

CFaxPreview::~CFaxPreview()
{
    UnregisterMsgTarget(m_hWnd);
    DeleteBadgePicture();
    DeleteOverlayPicture();
}

LResult CFaxPreview::OnMessage(unsigned int msg, WParam wParam, LParam)
{
    switch (msg) {
    case WM_FAXIMAGE_REFRESH:
        OnFaxImageRefresh();
        break;
    case WM_PREVIEW_HEADERMOVE:
        OnHeaderMove(static_cast<int>(static_cast<qintptr>(wParam)));
        break;
    case WM_PREVIEW_HEADERAPPLY:
        OnHeaderApply(static_cast<int>(static_cast<qintptr>(wParam)));
        break;
    case WM_PREVIEW_HEADERCANCEL:
        OnHeaderCancel();
        break;
    case WM_PREVIEW_GOTOPAGE:
        if (wParam)
            OnGotoPage(*reinterpret_cast<const QString*>(wParam));
        break;
    default:
        break;
    }
    return 0;
}

bool CFaxPreview::OpenFaxFile(const QString& strPath, int nFaxID, bool bNoAudit)
{
    m_file.SetStoredFile(IsPathExist(strPath) ? strPath : GetModuleDir() + QStringLiteral("/default.tif"));
    m_bNoAudit = bNoAudit;
    m_nFaxID = nFaxID;
    return ShowFile(true);
}

bool CFaxPreview::ReloadFax()
{
    if (!IsPathExist(m_file.StoredPath()))
        return false;
    return ShowFile(true) && HasPage();
}

bool CFaxPreview::RefreshShownFile(bool bFirstPageSame)
{
    if (!IsPathExist(m_file.ShownPath()))
        return false;
    return ShowFile(false, bFirstPageSame) && HasPage();
}

bool CFaxPreview::ShowFile(bool bDecipher, bool bFirstPageSame)
{
    if (bDecipher)
        m_file.Decipher();
    const QString& strShown = m_file.ShownPath();
    m_bAudio = IsWaveAudioFile(strShown);
    if (m_bAudio)
        RemoveScrollBars();
    LayoutAudioPanel();
    m_pAudioPanel->ReleasePlayer();
    if (m_bAudio && !m_pAudioPanel->StartPlayer(strShown))
        return false;
    FreePage();
    m_layout.ClearPage();
    m_nPageCount = m_bAudio ? 0 : ReadShownFile(bFirstPageSame);
    if (m_nPageCount <= 0 && !m_bAudio) {
        // The page shown before is gone, and the buttons that needed it go off.
        viewport()->update();
        emit CommandStateChanged();
        return false;
    }
    m_nCurPage = 0;
    m_nRotate = 0;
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

// The shown file is read once each time it is shown, and its first page decoded once: counting
// the pages decodes it anyway, and it is the page shown first. When only later pages changed (a
// seal stamped on one of them), the first page and the count are those decoded before. Returns
// the number of pages.
int CFaxPreview::ReadShownFile(bool bFirstPageSame)
{
    QFile file(m_file.ShownPath());
    m_showBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (bFirstPageSame && m_pFirstPage && !m_showBytes.isEmpty())
        return m_pFirstPage->GetNumFrames();
    m_pFirstPage.reset();
    auto first = std::make_unique<CxImage>();
    if (!DecodePage(0, *first))
        return 0;
    const int nCount = first->GetNumFrames();
    m_pFirstPage = std::move(first);
    return nCount;
}

bool CFaxPreview::DecodePage(int nIndex, CxImage& image) const
{
    image.SetFrame(nIndex);
    return image.Decode(reinterpret_cast<const uint8_t*>(m_showBytes.constData()), static_cast<size_t>(m_showBytes.size()))
           && nIndex < image.GetNumFrames() && image.IsValid();
}

bool CFaxPreview::LoadPageImage(int nIndex)
{
    CxImage decoded;
    const CxImage* pImage = &decoded;
    if (nIndex == 0 && m_pFirstPage)
        pImage = m_pFirstPage.get();
    else if (!DecodePage(nIndex, decoded))
        return false;
    const QImage& kept = pImage->GetImage();
    const int w = kept.width();
    const int h = kept.height();
    // The block keeps its size from page to page, so paging writes into memory that is already there.
    if (kept.format() == QImage::Format_Mono) {
        // A fax page is bilevel: each byte of eight pixels becomes their eight words at once,
        // without a full-size 32-bit copy in between.
        const QRgb colours[2] = {kept.color(0) | 0xFF000000u, kept.color(1) | 0xFF000000u};
        std::vector<std::array<uint32_t, 8>> words(256);
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                words[b][i] = colours[(b >> (7 - i)) & 1];
        m_pageBits.resize(static_cast<size_t>(w) * h);
        const int nWhole = w / 8;
        for (int y = 0; y < h; ++y) {
            const uchar* pBits = kept.constScanLine(y);
            uint32_t* pRow = m_pageBits.data() + static_cast<size_t>(y) * w;
            for (int i = 0; i < nWhole; ++i)
                std::memcpy(pRow + i * 8, words[pBits[i]].data(), sizeof(words[0]));
            for (int x = nWhole * 8; x < w; ++x)
                pRow[x] = colours[(pBits[x >> 3] >> (7 - (x & 7))) & 1];
        }
    } else if (kept.hasAlphaChannel()) {
        // A picture with see-through pixels lies on opaque black: premultiplied, each colour is
        // already what it is over black.
        const QImage bits = kept.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto* pWords = reinterpret_cast<const uint32_t*>(bits.constBits());
        m_pageBits.resize(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < m_pageBits.size(); ++i)
            m_pageBits[i] = pWords[i] | 0xFF000000u;
    } else {
        // 32-bit rows have no padding: the picture is one run of words.
        const QImage bits = pImage->MakeBitmap();
        const auto* pWords = reinterpret_cast<const uint32_t*>(bits.constBits());
        m_pageBits.assign(pWords, pWords + static_cast<size_t>(w) * h);
    }
    m_pPage = std::make_unique<CMemBitmap>(reinterpret_cast<uint8_t*>(m_pageBits.data()), w, h, 32);
    m_layout.SetPage(w, h, pImage->GetXDPI(), pImage->GetYDPI());
    return true;
}

void CFaxPreview::FreePage()
{
    m_pPage.reset();
    m_pageBits.clear();
}

void CFaxPreview::ShowCurrentPage()
{
    FreePage();
    m_layout.ClearPage();
    m_nRotate = 0;
    LoadPageImage(m_nCurPage);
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
    std::vector<uint32_t>().swap(m_pageBits);
    m_showBytes.clear();
    m_pFirstPage.reset();
    m_layout.ClearPage();
    m_display.clear();
    m_nPageCount = 0;
    m_nCurPage = 0;
    m_file.DeleteCopy();
    m_bAudio = false;
    m_pAudioPanel->CloseAudio();
    viewport()->update();
    // The page box shows that no page is left.
    NotifyPageCounter();
    emit CommandStateChanged();
}

bool CFaxPreview::IsCommandEnabled(int nID) const
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    switch (nID) {
    case ID_FAX_STAMP:
        return dialogs.chooseSeal && HasPage() && CServer::Permission.EnableFaxBadge()
               && !CServer::GetUserInfo().BadgeList.split(QLatin1Char('|'), Qt::SkipEmptyParts).isEmpty();
    case ID_FAX_IMAGEEDIT:
        return HasPage() && QFileInfo(CFaxPreviewFile::ImageEditorPath()).isExecutable();
    case ID_PAGE_DELETE:
        return dialogs.choosePages && !m_bAudio && m_nPageCount >= 1;
    case ID_FAX_HEADERFOOTER:
        return dialogs.chooseFooter && m_nPageCount >= 1;
    case ID_FAX_COVER:
        return dialogs.chooseCover && m_nPageCount >= 1;
    // The page toolbar's edit and approval buttons are the main fax list's commands, as the list
    // allows them for its selected fax; the window that asked for no approval keeps it off.
    case ID_FAX_EDIT: {
        const CToviFaxCView* list = GetMainListView();
        return list && list->IsCommandEnabled(ID_FAX_EDIT);
    }
    case ID_FAX_AUDIT: {
        const CToviFaxCView* list = GetMainListView();
        return !m_bNoAudit && list && list->IsCommandEnabled(ID_FAX_APPROVE);
    }
    default:
        return IsPreviewCommandEnabled(nID, HasPage(), m_layout.m_dZoom, m_nCurPage, m_nPageCount);
    }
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
    case ID_FAX_STAMP: OnStampSeal(); return true;
    case ID_FAX_IMAGEEDIT: OnEditImage(); return true;
    case ID_FAX_HEADERFOOTER: OnHeaderFooter(); return true;
    case ID_FAX_COVER: OnCoverPage(); return true;
    case ID_FAX_EDIT: GetMainListView()->OnCommand(ID_FAX_EDIT); return true;
    case ID_FAX_AUDIT: GetMainListView()->OnCommand(ID_FAX_APPROVE); return true;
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

void CFaxPreview::MovePage(PageMove move)
{
    const int n = PageAfterMove(move, m_nCurPage, m_nPageCount);
    if (n >= 0) {
        m_nCurPage = n;
        ShowCurrentPage();
    }
}

void CFaxPreview::OnFirstPage()
{
    MovePage(PAGE_FIRST);
}

void CFaxPreview::OnPrevPage()
{
    MovePage(PAGE_PREV);
}

void CFaxPreview::OnNextPage()
{
    MovePage(PAGE_NEXT);
}

void CFaxPreview::OnLastPage()
{
    MovePage(PAGE_LAST);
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

// The bars follow the layout after a zoom or a scroll: shown where the page is larger than the client.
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
    RefreshClient();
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
    // The part of the page is resampled where it lies, through a bitmap over its rows: a copy of
    // it (the whole page, nearly, at the zoom a page opens with) would cost more than the resampling.
    CMemBitmap part(m_pPage->m_pData + static_cast<intptr_t>(src.top) * m_pPage->m_nPitch
                        + static_cast<intptr_t>(src.left) * 4,
                    src.Width(), src.Height(), 32);
    part.m_nPitch = m_pPage->m_nPitch;
    part.m_nModulo = part.m_nPitch - src.Width() * 4;
    part.m_nSize = part.m_nPitch * src.Height();
    CMemBitmap display(reinterpret_cast<uint8_t*>(m_display.data()), view.Width(), view.Height(), 32);
    // The two-point filter drops the one-pixel strokes of a page shrunk more than twice (a cover
    // page at fit size loses parts of its characters): there the tent, which weighs every source
    // pixel a display pixel covers, takes its place, each direction on its own.
    const auto filter = [](int nDst, int nSrc) { return nSrc > 2 * nDst ? RESAMPLE_TENT : RESAMPLE_BILINEAR; };
    ImageResampler resampler;
    resampler.Init(filter(view.Width(), src.Width()), filter(view.Height(), src.Height()), view.Width(), view.Height(),
                   src.Width(), src.Height());
    resampler.Process(display, 0, 0, part, 0, 0);
}

void CFaxPreview::paintEvent(QPaintEvent*)
{
    QPainter dc(viewport());
    const QRect client = viewport()->rect();
    const QBrush pattern = m_pattern.isNull() ? QBrush(Qt::gray) : QBrush(m_pattern);
    const PageRect view = m_layout.m_rcView;
    if (m_bAudio) {
        // A voice message has no page: its picture stands in the middle of the room above the
        // player, on the skin's light ground.
        dc.fillRect(client, kVoiceGround);
        const int panelTop = m_pAudioPanel && m_pAudioPanel->isVisible() ? m_pAudioPanel->y() : client.height();
        const QRect room(0, 0, client.width(), panelTop);
        QRect picture(QPoint(0, 0), m_voicePicture.size());
        picture.moveCenter(room.center());
        dc.drawPixmap(picture.topLeft(), m_voicePicture);
        return;
    }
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

    // The seal follows the cursor; the header or footer lies over the page with a red frame.
    if (m_bPlacing && !m_imgBadge.isNull())
        dc.drawImage(BadgeRect(), m_imgBadge);
    if (m_bOverlay && !m_imgOverlay.isNull()) {
        const QRect rc = OverlayRect();
        dc.drawImage(rc, m_imgOverlay);
        dc.setPen(QPen(QColor(255, 0, 0), 2));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(rc);
    }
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

bool CFaxPreview::IsOverDraggablePage(const QPoint& pt) const
{
    const PageRect& view = m_layout.m_rcView;
    return m_layout.IsPageLargerThanClient() && pt.x() >= view.left && pt.x() < view.right && pt.y() >= view.top
           && pt.y() < view.bottom;
}

void CFaxPreview::ChooseCursor(const QPoint& pt)
{
    if (IsOverDraggablePage(pt))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void CFaxPreview::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if ((event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) && IsOverDraggablePage(pt)) {
        m_bDragging = true;
        m_ptAnchor = pt;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CFaxPreview::mouseMoveEvent(QMouseEvent* event)
{
    m_ptCursor = event->position().toPoint();
    ChooseCursor(m_ptCursor);
    if (m_bDragging && HasPage())
        ScrollBy(m_ptAnchor.x() - m_ptCursor.x(), m_ptAnchor.y() - m_ptCursor.y());
    if (m_bPlacing)
        viewport()->update();
}

void CFaxPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        m_bDragging = false;
    if (event->button() == Qt::LeftButton && m_bPlacing) {
        m_ptCursor = event->position().toPoint();
        StampSeal();
    }
    if (event->button() == Qt::RightButton) {
        CancelPlacing();
        DropOverlay();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CFaxPreview::wheelEvent(QWheelEvent* event)
{
    if (m_layout.m_dZoom > 0)
        ApplyZoom(event->angleDelta().y() / 120.0, CPreviewLayout::ZOOM_STEP);
    // The page under the wheel may now be larger than the window, or no longer.
    ChooseCursor(event->position().toPoint());
    event->accept();
}

void CFaxPreview::OnDeletePages()
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    std::vector<int32_t> pages;
    if (dialogs.choosePages && dialogs.choosePages(this, m_nPageCount, pages))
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
    const bool bChanged = tool.DeletePages(m_file.ShownPath(), pages);
    const bool bDeleted = bChanged && m_file.WriteBack();
    if (bDeleted)
        m_file.UpdateStoredPageCount(m_nFaxID);
    // Shown again from the stored file: without the pages, or, when the stored file could not
    // take the change, as it still is.
    if (bChanged)
        OnFaxImageRefresh();
    m_bPlacing = false;
    m_bOverlay = false;
    EnableOverlayBar(false);
    viewport()->update();
    return bDeleted;
}

void CFaxPreview::EnableOverlayBar(bool bShow)
{
    emit OverlayBarRequest(bShow);
}

void CFaxPreview::DeleteBadgePicture()
{
    // A rendered date seal belongs to the approval that sends it along; only a picture taken out
    // of a seal file is this viewer's.
    if (!m_bDateBadge && !m_strBadgePic.isEmpty())
        QFile::remove(m_strBadgePic);
}

void CFaxPreview::DeleteOverlayPicture()
{
    if (!m_strOverlayPic.isEmpty())
        QFile::remove(m_strOverlayPic);
    m_strOverlayPic.clear();
}

void CFaxPreview::BeginPlaceSeal(const BadgeList_s& seal, SealBadgeList* pBadgeList, QString* pItemsUnique,
                                 QString* pItemsAll)
{
    const bool bDateBadge = !seal.LocalText1.isEmpty();
    QString strPicture = seal.LocalText1;
    if (!bDateBadge) {
        const QString strFolder = GetUserBadgesDir(CServer::GetUserInfo());
        if (strFolder.isEmpty() || !IsPlainFileName(seal.Path))
            return;
        QString password;
        strPicture = ExtractBadgeImage(strFolder + seal.Path, password);
        if (strPicture.isEmpty() || !IsPathExist(strPicture))
            return;
    }
    // The picture of an earlier seal that was never stamped goes before its place is taken.
    DeleteBadgePicture();
    m_nBadgeID = seal.BadgeID;
    m_strBadgePic = strPicture;
    m_bDateBadge = bDateBadge;
    CxImage picture;
    m_imgBadge = picture.Load(m_strBadgePic) ? WhiteTransparent(picture) : QImage();
    m_bPlacing = true;
    m_bOverlay = false;
    EnableOverlayBar(false);
    m_pBadgeList = pBadgeList;
    m_pItemsUnique = pItemsUnique;
    m_pItemsAll = pItemsAll;
    viewport()->update();
}

void CFaxPreview::OnStampSeal()
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    m_arrUserBadges = CServer::GetUserInfo().BadgeList.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    BadgeList_s chosen;
    if (dialogs.chooseSeal && dialogs.chooseSeal(this, m_arrUserBadges, chosen))
        BeginPlaceSeal(chosen, nullptr, &m_strBadgeItems, &m_strBadgeItems2);
}

QRect CFaxPreview::BadgeRect()
{
    const double z = m_layout.m_dZoom;
    const int32_t dw = Trunc(m_imgBadge.width() * z + 0.5);
    const int32_t dh = Trunc(m_imgBadge.height() * z + 0.5);
    const int32_t cx = m_ptCursor.x(), cy = m_ptCursor.y();
    const int32_t left = Trunc(cx - (dw / 2.0 + 0.5)), top = Trunc(cy - (dh / 2.0 + 0.5));
    const int32_t right = Trunc(cx + (dw / 2.0 + 0.5)), bottom = Trunc(cy + (dh / 2.0 + 0.5));
    // The page place counts from the seal's scaled size, not from the rounded rectangle.
    m_ptBadge = m_layout.ClientToPage(m_nRotate, dw, dh, cx, cy);
    return QRect(left, top, right - left, bottom - top);
}

void CFaxPreview::StampSeal()
{
    m_bPlacing = false;
    if (m_imgBadge.isNull())
        return;
    BadgeRect();
    const PagePoint pt = m_ptBadge;
    const int nPage = m_nCurPage;
    const int nRotate = m_nRotate;
    const double dFactor = m_layout.m_dPageFactor;
    if (!StampImageOnTiff(m_file.ShownPath(), m_strBadgePic, nRotate, pt.x, pt.y, dFactor, nPage, kTransparentWhite)) {
        viewport()->update();
        return;
    }
    if (!m_bDateBadge)
        QFile::remove(m_strBadgePic);
    // Only the stamped page changed: the first page is shown again as it was decoded.
    RefreshShownFile(nPage != 0);
    m_bModified = true;

    const QString item = QStringLiteral("U%1B%2").arg(CServer::GetUserInfo().SUserID).arg(m_nBadgeID);
    if (m_pItemsUnique && !HasSealItem(*m_pItemsUnique, item))
        AppendSealItem(*m_pItemsUnique, item);
    if (m_pItemsAll)
        AppendSealItem(*m_pItemsAll, item);
    if (m_pBadgeList) {
        auto placed = std::make_unique<SealBadge_s>();
        placed->BadgeID = m_nBadgeID;
        placed->Angle = nRotate;
        placed->StartX = pt.x;
        placed->StartY = pt.y;
        placed->Factor = static_cast<float>(dFactor);
        placed->Page = nPage;
        placed->DateBadge = m_bDateBadge;
        placed->BadeFile = m_strBadgePic;
        m_pBadgeList->push_back(std::move(placed));
    }
}

void CFaxPreview::CancelPlacing()
{
    if (!m_bPlacing)
        return;
    m_imgBadge = QImage();
    m_bPlacing = false;
    viewport()->update();
}

QRect CFaxPreview::OverlayRect() const
{
    const double z = m_layout.m_dZoom;
    return QRect(m_layout.m_rcView.left - m_layout.m_nScrollX,
                 m_layout.m_rcView.top + m_nOverlayOffset - m_layout.m_nScrollY,
                 Trunc(m_imgOverlay.width() * z + 0.5), Trunc(m_imgOverlay.height() * z + 0.5));
}

void CFaxPreview::OnHeaderFooter()
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    int nTemplateID = 0;
    std::vector<int32_t> pages;
    if (!dialogs.chooseFooter || !dialogs.chooseFooter(this, m_nPageCount, nTemplateID, pages))
        return;
    m_vecOverlayPages = pages;
    FooterListInf_s footer;
    if (nTemplateID == 0 || !CDBFooter::GetFooter(nTemplateID, footer))
        return;
    const QString strPicture = CFaxPreviewFile::DecipherTemplate(GetUserFootersDir(CServer::GetUserInfo()), footer.FooterPath);
    if (strPicture.isEmpty())
        return;
    DeleteOverlayPicture();
    m_strOverlayPic = strPicture;
    CxImage picture;
    if (!picture.Load(m_strOverlayPic) || !StretchOverlayToA4(picture))
        return;
    m_imgOverlay = WhiteTransparent(picture);
    m_bPlacing = false;
    m_bOverlay = true;
    m_ptOverlayPage = PagePoint();
    m_nOverlayOffset = 0;
    EnableOverlayBar(true);
    viewport()->update();
}

void CFaxPreview::OnHeaderMove(int v)
{
    if (!m_bOverlay)
        return;
    m_nOverlayOffset = -v;
    viewport()->update();
}

void CFaxPreview::OnHeaderApply(int v)
{
    if (m_bOverlay) {
        m_nOverlayOffset = -v;
        m_bOverlay = false;
        EnableOverlayBar(false);
        m_bPlacing = false;
        const QRect rc = OverlayRect();
        m_ptOverlayPage = m_layout.OverlayToPage(m_nRotate, rc.width(), rc.height(), rc.x(), rc.y());
        if (MergeOverlayOnTiff(m_file.ShownPath(), m_strOverlayPic, m_nRotate, m_ptOverlayPage.x, m_ptOverlayPage.y,
                               m_layout.m_dPageFactor, m_vecOverlayPages, kTransparentWhite)) {
            DeleteOverlayPicture();
            RefreshShownFile();
            m_bModified = true;
        }
    }
    viewport()->update();
}

void CFaxPreview::OnHeaderCancel()
{
    DropOverlay();
}

void CFaxPreview::DropOverlay()
{
    if (!m_bOverlay)
        return;
    m_imgOverlay = QImage();
    m_bOverlay = false;
    EnableOverlayBar(false);
    viewport()->update();
}

void CFaxPreview::OnCoverPage()
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    int nTemplateID = 0;
    if (!dialogs.chooseCover || !dialogs.chooseCover(this, nTemplateID))
        return;
    CoverListInf_s cover;
    if (nTemplateID == 0 || !CDBCover::GetCover(nTemplateID, cover))
        return;
    const QString strCover = CFaxPreviewFile::DecipherTemplate(GetUserCoversDir(CServer::GetUserInfo()), cover.CoverPath);
    if (strCover.isEmpty())
        return;
    CFaxPageTool tool;
    if (tool.InsertPagesFront(m_file.ShownPath(), strCover))
        RefreshAfterFileChange();
    QFile::remove(strCover);
}

// A plain file shown as it is is read again from scratch. A deciphered copy would be thrown away
// with the new pages by that, so the copy itself is shown again and the hosting window learns
// that it differs from the stored fax.
void CFaxPreview::RefreshAfterFileChange()
{
    if (!m_file.IsDecipheredCopy()) {
        OnFaxImageRefresh();
        return;
    }
    m_bModified = true;
    if (!RefreshShownFile())
        AppMessageBox(this, kMsgFaxGone, kCaptionWarning, MB_ICONWARNING | MB_OK);
}

void CFaxPreview::OnEditImage()
{
    if (!m_file.StartImageEditor(m_hWnd))
        AppMessageBox(this, kMsgNoImageEditor, kCaptionWarning, MB_ICONWARNING | MB_OK);
}
