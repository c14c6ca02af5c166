/*
 * Shows a fax file page by page, or the player of a voice message, and carries out changes to it:
 * deleting pages, stamping a seal, laying on a header or footer, putting a cover in front. Loading
 * goes through ShowFile, which tells audio from pages; ShowCurrentPage then decodes one page,
 * m_layout works out where it lies, RenderView resamples the visible part into m_display and
 * paintEvent only copies that buffer. A change of layout therefore needs RenderView before the
 * next paint. Edits are made in the shown file, which can be a deciphered copy of the stored one,
 * and the reload that follows decides which of the two is read again. CommandStateChanged tells
 * the hosting window to update its buttons.
 */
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
#include "FaxMail.h"
#include "ImageResampler.h"
#include "TiffHandle.h"
#include "PreviewDialogs.h"
#include "SkinBitmap.h"
#include "WidgetWnd.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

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

} // namespace

CFaxPreview::CFaxPreview(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_pattern(LoadSkinBitmap(kPatternBitmap))
    , m_voicePicture(QStringLiteral(":/bitmaps/voice-message.png"))
{
    setFrameShape(QFrame::NoFrame);
    // Qt does not erase the viewport before painting, so paintEvent has to cover every pixel of it
    // on each path.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are needed with no button pressed too: the cursor changes shape over a draggable page
    // and a seal follows the mouse.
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
    // The registered handler holds this, so no message may reach it once the viewer is gone.
    UnregisterMsgTarget(m_hWnd);
}

LResult CFaxPreview::OnMessage(unsigned int msg, WParam wParam, LParam)
{
    switch (msg) {
    case WM_FAXIMAGE_REFRESH:
        OnFaxImageRefresh();
        break;
    case WM_PREVIEW_HEADERMOVE:
        // The way through a signed type keeps a negative offset negative.
        OnHeaderMove(static_cast<int>(static_cast<qintptr>(wParam)));
        break;
    case WM_PREVIEW_HEADERAPPLY:
        OnHeaderApply(static_cast<int>(static_cast<qintptr>(wParam)));
        break;
    case WM_PREVIEW_HEADERCANCEL:
        OnHeaderCancel();
        break;
    case WM_PREVIEW_GOTOPAGE:
        // wParam carries the address of the typed text, which has to stay alive until the handler
        // returns; a null one is ignored.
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
    // A path that does not exist is replaced by default.tif from the program's directory, which
    // then counts as the stored file for later reloads.
    m_file.SetStoredFile(IsPathExist(strPath) ? strPath : GetModuleDir() + QStringLiteral("/default.tif"));
    // Both are set before ShowFile, because it emits CommandStateChanged and the hosting window
    // may then ask which commands are enabled.
    m_bNoAudit = bNoAudit;
    m_nFaxID = nFaxID;
    return ShowFile(true);
}

// Starts again from the stored file and deciphers it anew, so changes that exist only in the
// deciphered copy are lost. RefreshShownFile is the way to keep them.
bool CFaxPreview::ReloadFax()
{
    if (!IsPathExist(m_file.StoredPath()))
        return false;
    return ShowFile(true) && HasPage();
}

bool CFaxPreview::RefreshShownFile(bool bFirstPageSame)
{
    // Nothing is deciphered here: the file being shown, with the edits made in it, is read again.
    // bFirstPageSame tells the reader that the first page has not changed.
    if (!IsPathExist(m_file.ShownPath()))
        return false;
    return ShowFile(false, bFirstPageSame) && HasPage();
}

// Resets the viewer to the first page of whatever file is to be shown. Deciphering has to come
// first because it settles which path is shown, and the kind of file is judged from that path. The
// result is false when there is neither a playable recording nor a page.
bool CFaxPreview::ShowFile(bool bDecipher, bool bFirstPageSame)
{
    if (bDecipher)
        m_file.Decipher();
    const QString& strShown = m_file.ShownPath();
    m_bAudio = IsWaveAudioFile(strShown);
    if (m_bAudio)
        RemoveScrollBars();
    LayoutAudioPanel();
    // Goes before StartPlayer so that the previous recording's player gets its volume back; for a
    // fax with pages it simply ends that player.
    m_pAudioPanel->ReleasePlayer();
    m_bPartMissing = false;
    if (m_bAudio && !m_pAudioPanel->StartPlayer(strShown)) {
        // No player at all: the audio module cannot be had.
        m_bPartMissing = !m_pAudioPanel->HasPlayer();
        return false;
    }
    m_pages.Free();
    m_layout.ClearPage();
    m_nPageCount = m_bAudio ? 0 : m_pages.Read(m_file.ShownPath(), bFirstPageSame);
    if (m_nPageCount <= 0 && !m_bAudio) {
        // No pages can mean a bad file or an unusable TIFF library, and m_bPartMissing is set only
        // for the library.
        m_bPartMissing = !TiffHandle::LibraryUsable();
        // The page shown before is gone, and the buttons that needed it go off.
        viewport()->update();
        emit CommandStateChanged();
        return false;
    }
    // Page indexes count from 0 throughout the viewer.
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

void CFaxPreview::ShowCurrentPage()
{
    m_pages.Free();
    m_layout.ClearPage();
    m_nRotate = 0;
    // When the page cannot be decoded the layout stays empty, RenderView then clears the picture,
    // and the counter is still brought up to date.
    if (m_pages.Load(m_nCurPage)) {
        const CMemBitmap& page = *m_pages.Page();
        m_layout.SetPage(page.m_nWidth, page.m_nHeight, m_pages.XDpi(), m_pages.YDpi());
    }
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
    // Rendered even if the zoom did not change, since the page under it is a new one or has been
    // turned.
    RenderView();
    viewport()->update();
    emit CommandStateChanged();
}

void CFaxPreview::CloseFax()
{
    m_pages.Clear();
    m_layout.ClearPage();
    m_display.clear();
    m_nPageCount = 0;
    m_nCurPage = 0;
    // Only the deciphered copy goes. The stored path has to survive, because OnFaxImageRefresh
    // closes the fax and then reloads it from there.
    m_file.DeleteCopy();
    m_bAudio = false;
    m_pAudioPanel->CloseAudio();
    viewport()->update();
    // The page box shows that no page is left.
    NotifyPageCounter();
    emit CommandStateChanged();
}

// Commands that need a dialog are off while the program has not supplied that dialog. A voice
// message has a page count of 0, which keeps the header, footer and cover commands off for it.
bool CFaxPreview::IsCommandEnabled(int nID) const
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    switch (nID) {
    case ID_FAX_STAMP:
        // The user's seals are a list parted by "|". Empty parts are skipped, so "3|7|" holds two
        // seals and "|" none, which keeps the command off.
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
    // The check is repeated here for callers that did not ask first. It also guarantees that
    // GetMainListView is not null in the edit and approval cases below. True means that the
    // command was started, even if the user then cancels its dialog.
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

// With ZOOM_STEP the value is a signed number of steps, with ZOOM_SET it is the zoom itself. The
// signal goes out even when nothing changed.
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
    // Zooms within 0.01 of 1 count as original size already, so 1.005 is left alone.
    if (HasPage() && std::abs(m_layout.m_dZoom - 1) > 0.01)
        ApplyZoom(1, CPreviewLayout::ZOOM_SET);
}

void CFaxPreview::OnFitToWindow()
{
    m_layout.m_nClientWidth = viewport()->width();
    m_layout.m_nClientHeight = viewport()->height();
    m_layout.FitToWindow();
    // A page fitted to the window needs no bars. The picture is rendered after they go.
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
    // A left turn is counted as 270 to the right, which keeps the angle at 0, 90, 180 or 270: from
    // 90 it gives 360 % 360 = 0. The angle goes along to the seal and header code, which works on
    // the unturned file.
    m_nRotate = (m_nRotate + (bRight ? 90 : 270)) % 360;
    if (bRight)
        m_pages.Page()->Rotate90();
    else
        m_pages.Page()->Rotate270();
    // The layout has to be turned with the bitmap, or its page size would no longer match the
    // pixels RenderView reads.
    m_layout.TurnPage();
    RelayoutAfterTurn();
}

void CFaxPreview::MovePage(PageMove move)
{
    const int n = PageAfterMove(move, m_nCurPage, m_nPageCount);
    // A negative index means that there is no page to move to, and the shown page stays as it is.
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
        // The page box gets its real number back before the message box opens.
        NotifyPageCounter();
        AppMessageBox(this, kMsgBadPageNumber, kCaptionWarning, MB_ICONWARNING | MB_OK);
        return;
    }
    m_nCurPage = n;
    ShowCurrentPage();
}

// CloseFax deletes the deciphered copy and ReloadFax makes a new one, so a change made only in
// that copy must be written back before this is called.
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
    // With the preference off no bars appear, and a large page is moved by dragging alone.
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
    // Setting values makes Qt call scrollContentsBy, and changing the policies can call
    // resizeEvent, both from inside this function. The flag lets them tell these calls from the
    // user's own and keeps them from laying out or scrolling again.
    m_bSettingBars = true;
    // A bar's range is that of the offset, not of the page: a page 1000 wide in a view of 600
    // gives 0 to 400 with a page step of 600.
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
    // The next mouse move is measured from here, so a drag adds up small steps and does not count
    // the same distance twice.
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

// Fills m_display with one 32-bit value for each pixel of the view. It must run after each change
// of layout, because paintEvent takes the buffer's dimensions from the view rectangle.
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
    // The source is read straight from the page's memory, so a rectangle reaching beyond the image
    // must not get through; the buffer then stays all zero.
    const bool bInside = src.left >= 0 && src.top >= 0 && src.right <= w && src.bottom <= h;
    // Widened before the multiplication, so that the product is not formed in int.
    m_display.assign(static_cast<size_t>(view.Width()) * view.Height(), 0);
    if (!bInside || src.IsEmpty())
        return;
    // The part of the page is resampled where it lies, through a bitmap over its rows: a copy of
    // it (the whole page, nearly, at the zoom a page opens with) would cost more than the resampling.
    const CMemBitmap& page = *m_pages.Page();
    CMemBitmap part(page.m_pData + static_cast<intptr_t>(src.top) * page.m_nPitch + static_cast<intptr_t>(src.left) * 4,
                    src.Width(), src.Height(), 32);
    // Rows of the part lie a whole page row apart. For a page with a pitch of 6912 bytes and a
    // part 600 pixels wide, the pitch stays 6912 and the modulo, the bytes skipped after each row,
    // is 6912 - 2400 = 4512.
    part.m_nPitch = page.m_nPitch;
    part.m_nModulo = part.m_nPitch - src.Width() * 4;
    part.m_nSize = part.m_nPitch * src.Height();
    // This bitmap lies over m_display itself, so the resampler writes directly into the buffer
    // that is painted.
    CMemBitmap display(reinterpret_cast<uint8_t*>(m_display.data()), view.Width(), view.Height(), 32);
    // The two-point filter drops the one-pixel strokes of a page shrunk more than twice (a cover
    // page at fit size loses parts of its characters): there the tent, which weighs every source
    // pixel a display pixel covers, takes its place, each direction on its own.
    const auto filter = [](int nDst, int nSrc) { return nSrc > 2 * nDst ? RESAMPLE_TENT : RESAMPLE_BILINEAR; };
    // A source 1728 wide shown on 691 pixels gets the tent, since 1728 is more than 1382; on 900
    // pixels it gets the bilinear filter, since 1728 is below 1800.
    ImageResampler resampler;
    resampler.Init(filter(view.Width(), src.Width()), filter(view.Height(), src.Height()), view.Width(), view.Height(),
                   src.Width(), src.Height());
    resampler.Process(display, 0, 0, part, 0, 0);
}

void CFaxPreview::paintEvent(QPaintEvent*)
{
    QPainter dc(viewport());
    const QRect client = viewport()->rect();
    // Plain gray stands in when the skin's pattern could not be loaded.
    const QBrush pattern = m_pattern.isNull() ? QBrush(Qt::gray) : QBrush(m_pattern);
    const PageRect view = m_layout.m_rcView;
    if (m_bAudio) {
        // A voice message has no page: its picture stands in the middle of the room above the
        // player, on the skin's light ground.
        dc.fillRect(client, kVoiceGround);
        // With the panel hidden the picture is centred in the whole client.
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
    // The image only wraps m_display without copying it, so the buffer must not change until it
    // has been drawn.
    QImage picture(reinterpret_cast<const uchar*>(m_display.data()), view.Width(), view.Height(), view.Width() * 4,
                   QImage::Format_RGB32);
    dc.drawImage(QPoint(view.left, view.top), picture);
    // Four strips cover what the page leaves free: above and below over the full width, then left
    // and right beside it.
    dc.fillRect(QRect(0, 0, client.width(), view.top), pattern);
    dc.fillRect(QRect(0, view.bottom, client.width(), client.height() - view.bottom), pattern);
    dc.fillRect(QRect(0, view.top, view.left, view.Height()), pattern);
    dc.fillRect(QRect(view.right, view.top, client.width() - view.right, view.Height()), pattern);

    // The seal follows the cursor; the header or footer lies over the page with a red frame.
    if (m_stamps.IsPlacing() && m_stamps.HasSealPicture())
        dc.drawImage(m_stamps.SealRect(m_layout, m_nRotate, m_ptCursor), m_stamps.SealPicture());
    if (m_stamps.IsOverlayShown() && !m_stamps.OverlayPicture().isNull()) {
        const QRect rc = OverlayRect();
        dc.drawImage(rc, m_stamps.OverlayPicture());
        dc.setPen(QPen(QColor(255, 0, 0), 2));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(rc);
    }
}

void CFaxPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayoutAudioPanel();
    // The old position means nothing in the new client; this one lies outside it until the mouse
    // moves again.
    m_ptCursor = QPoint(-1, -1);
    if (m_bSettingBars) {
        // A bar appearing or going resizes the client in the middle of a layout: lay out again after it.
        if (!m_bRelayoutPending) {
            // Both bars can change in one pass, and the flag makes a single new layout out of
            // their resizes. It is cleared before that layout runs, so a bar that changes then can
            // ask for another one. The timer is tied to the viewer and does not fire after its
            // end.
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
    // The right and bottom edges do not belong to the page: with a view from 100 to 500, x = 100
    // can be dragged and x = 500 cannot.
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
    // Kept without a drag as well, because the seal is drawn at this point.
    m_ptCursor = event->position().toPoint();
    ChooseCursor(m_ptCursor);
    // Moving the mouse 10 pixels to the left gives dx = 10, which shows more of the page's right
    // side.
    if (m_bDragging && HasPage())
        ScrollBy(m_ptAnchor.x() - m_ptCursor.x(), m_ptAnchor.y() - m_ptCursor.y());
    if (m_stamps.IsPlacing())
        viewport()->update();
}

void CFaxPreview::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag ends before the seal is stamped, because stamping loads the file again and can open
    // message boxes.
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        m_bDragging = false;
    if (event->button() == Qt::LeftButton && m_stamps.IsPlacing()) {
        // The seal lands where the button is released, not where it was pressed.
        m_ptCursor = event->position().toPoint();
        StampSeal();
    }
    if (event->button() == Qt::RightButton) {
        // The right button gives up whatever is being placed, a seal as well as a header or
        // footer.
        if (m_stamps.CancelSeal())
            viewport()->update();
        DropOverlay();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CFaxPreview::wheelEvent(QWheelEvent* event)
{
    // One notch of a wheel is 120 units and makes one step; a finer wheel that reports 60 makes
    // half a step. The wheel zooms and does not scroll, so the base class is not called.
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
    // At least one page has to remain. Only the counts are compared, so the list should name each
    // page once.
    if (static_cast<int>(pages.size()) == m_nPageCount) {
        AppMessageBox(this, kMsgKeepOnePage, kCaptionWarning, MB_ICONWARNING | MB_OK);
        return false;
    }
    if (AppMessageBox(this, kAskDeletePages, kCaptionWarning, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return false;
    CFaxPageTool tool;
    const bool bChanged = tool.DeletePages(m_file.ShownPath(), pages);
    // Deletion goes through to the stored file at once, unlike a seal or a header, which only mark
    // the view as modified. The stored page count is updated only after the write has succeeded.
    const bool bDeleted = bChanged && m_file.WriteBack();
    if (bDeleted)
        m_file.UpdateStoredPageCount(m_nFaxID);
    // Shown again from the stored file: without the pages, or, when the stored file could not
    // take the change, as it still is.
    if (bChanged)
        OnFaxImageRefresh();
    // A seal or header still being placed was meant for the pages as they were, so it is given up.
    m_stamps.EndAll();
    EnableOverlayBar(false);
    viewport()->update();
    return bDeleted;
}

void CFaxPreview::EnableOverlayBar(bool bShow)
{
    emit OverlayBarRequest(bShow);
}

void CFaxPreview::BeginPlaceSeal(const BadgeList_s& seal, SealBadgeList* pBadgeList, QString* pItemsUnique,
                                 QString* pItemsAll)
{
    if (!m_stamps.BeginSeal(seal, pBadgeList, pItemsUnique, pItemsAll))
        return;
    EnableOverlayBar(false);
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

void CFaxPreview::StampSeal()
{
    const int nPage = m_nCurPage;
    // On failure the file is not loaded again; the repaint brings the screen in line with the
    // present state of the seal.
    if (!m_stamps.StampSeal(m_file.ShownPath(), m_layout, m_nRotate, nPage, m_ptCursor)) {
        viewport()->update();
        return;
    }
    // Only the stamped page changed: the first page is shown again as it was decoded.
    RefreshShownFile(nPage != 0);
    // The stamp is in the shown file, and the flag records that it differs from the stored fax.
    m_bModified = true;
}

QRect CFaxPreview::OverlayRect() const
{
    return m_stamps.OverlayRect(m_layout);
}

// Starts the placing of a header or footer: the chosen template is looked up, its picture
// deciphered and laid over the page, and the bar requested. Nothing is written yet. The move,
// apply and cancel messages that follow do the rest.
void CFaxPreview::OnHeaderFooter()
{
    const PreviewDialogs& dialogs = GetPreviewDialogs();
    int nTemplateID = 0;
    std::vector<int32_t> pages;
    if (!dialogs.chooseFooter || !dialogs.chooseFooter(this, m_nPageCount, nTemplateID, pages))
        return;
    FooterListInf_s footer;
    // An id of 0 means that no template was chosen.
    if (nTemplateID == 0 || !CDBFooter::GetFooter(nTemplateID, footer))
        return;
    const QString strPicture = CFaxPreviewFile::DecipherTemplate(GetUserFootersDir(CServer::GetUserInfo()), footer.FooterPath);
    if (strPicture.isEmpty() || !m_stamps.BeginOverlay(strPicture, pages))
        return;
    EnableOverlayBar(true);
    viewport()->update();
}

void CFaxPreview::OnHeaderMove(int v)
{
    if (!m_stamps.IsOverlayShown())
        return;
    m_stamps.MoveOverlay(v);
    viewport()->update();
}

void CFaxPreview::OnHeaderApply(int v)
{
    // An apply that comes after the overlay has gone changes nothing in the file. Otherwise v is
    // the final position, and the file is loaded again only if the pages were really changed.
    if (m_stamps.IsOverlayShown()) {
        EnableOverlayBar(false);
        if (m_stamps.ApplyOverlay(m_file.ShownPath(), m_layout, m_nRotate, v)) {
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
    // False when no overlay was shown, so the cancel message and a right click may both come here
    // without a needless request to hide the bar.
    if (!m_stamps.DropOverlay())
        return;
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
    // The deciphered cover is a file made for this one insertion, so it is removed whether or not
    // the pages went in.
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
    // The editor is started with the viewer's message handle, and a WM_FAXIMAGE_REFRESH arriving
    // there loads the fax again.
    if (!m_file.StartImageEditor(m_hWnd))
        AppMessageBox(this, kMsgNoImageEditor, kCaptionWarning, MB_ICONWARNING | MB_OK);
}
