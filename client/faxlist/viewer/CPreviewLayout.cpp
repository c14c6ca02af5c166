/*
 * Works out where a fax page lies in the viewer and turns view positions back into places on the
 * page in the file. SetPage stores the image's size, factor and orientation; FitToWindow or
 * SetZoom then builds the rectangles and scroll offset from these and the client size, which is
 * set from outside. ScrollPage, ClientToPage and OverlayToPage work on that layout, so they need
 * it built first. The free functions at the end settle page moves, typed page numbers and enabled
 * commands from their arguments alone.
 */
#include "CPreviewLayout.h"

#include "CommonText.h"
#include "FaxPageGeometry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

int32_t Trunc(double d)
{
    return static_cast<int32_t>(d);
}

} // namespace

void CPreviewLayout::SetPage(int32_t w, int32_t h, int32_t rx, int32_t ry)
{
    m_nImageWidth = w;
    m_nImageHeight = h;
    m_dPageFactor = FaxPageGeometry::PageFactor(w, h, rx, ry);
    m_bPortrait = w == FaxPageGeometry::kFaxWidth;
}

void CPreviewLayout::TurnPage()
{
    std::swap(m_nImageWidth, m_nImageHeight);
    // The flag is worked out again from the swapped width: 1728 x 2200 becomes 2200 x 1728 and is
    // laid out as a landscape page. The rectangles still describe the old layout until FitToWindow
    // or SetZoom runs.
    m_bPortrait = m_nImageWidth == FaxPageGeometry::kFaxWidth;
}

void CPreviewLayout::ClearPage()
{
    m_nImageWidth = 0;
    m_nImageHeight = 0;
    // SetZoom clamps this -1 up to kMinZoom, so a relayout with no fit before it starts at 0.1.
    m_dZoom = -1.0;
    m_rcPage = m_rcView = m_rcSource = PageRect();
    m_nScrollX = m_nScrollY = 0;
}

void CPreviewLayout::FitToWindow()
{
    if (!HasPage())
        return;
    const int32_t cw = m_nClientWidth;
    const int32_t ch = m_nClientHeight;
    const double f = m_dPageFactor;
    // wh is the page width at full client height, hw the page height at full client width. In an
    // 800 x 600 client a portrait page with factor 297/210 gets wh = 424, which fits, so the page
    // is 424 x 599 at (188, 0).
    const int32_t wh = m_bPortrait ? Trunc(ch / f) : Trunc(ch * f);
    const int32_t hw = m_bPortrait ? Trunc(cw * f) : Trunc(cw / f);
    if (wh <= cw) {
        const int32_t h = m_bPortrait ? Trunc(wh * f) : Trunc(wh / f);
        m_rcPage = {(cw - wh) / 2, (ch - h) / 2, (cw - wh) / 2 + wh, (ch - h) / 2 + h};
    } else {
        const int32_t w = m_bPortrait ? Trunc(hw / f) : Trunc(hw * f);
        m_rcPage = {(cw - w) / 2, (ch - hw) / 2, (cw - w) / 2 + w, (ch - hw) / 2 + hw};
    }
    m_rcView = m_rcPage;
    m_rcSource = {0, 0, m_nImageWidth, m_nImageHeight};
    // The zoom comes from the side that the factor does not scale, here 424 / 1728, about 0.245.
    // It is not clamped, so a small client can give a zoom below kMinZoom.
    m_dZoom = m_bPortrait ? static_cast<double>(m_rcPage.Width()) / m_nImageWidth
                          : static_cast<double>(m_rcPage.Height()) / m_nImageHeight;
    m_nScrollX = m_nScrollY = 0;
}

bool CPreviewLayout::SetZoom(double dValue, ZoomMode mode)
{
    if (mode == ZOOM_SET)
        m_dZoom = dValue;
    else if (mode == ZOOM_STEP)
        m_dZoom = std::pow(1.1, dValue) * m_dZoom;
    m_dZoom = std::clamp(m_dZoom, kMinZoom, kMaxZoom);
    if (!HasPage())
        return false;
    if (mode != ZOOM_RELAYOUT && (m_dZoom == kMaxZoom || m_dZoom <= kMinZoom))
        return false;
    // Steps of 1.1 from a fitted zoom seldom land on exactly 1, so a value such as 0.995 is
    // snapped to it.
    if (std::fabs(m_dZoom - 1) < 0.01)
        m_dZoom = 1;

    const double z = m_dZoom;
    const double f = m_dPageFactor;
    // One side of the image and the factor give both sizes, because the dots of a fax need not be
    // square: 1728 pixels at zoom 0.5 and factor 297/210 give 864 x 1221.
    const int32_t pw = m_bPortrait ? Trunc(m_nImageWidth * z) : Trunc(m_nImageHeight * f * z);
    const int32_t ph = m_bPortrait ? Trunc(m_nImageWidth * f * z) : Trunc(m_nImageHeight * z);

    // The point at the centre of the view stays at the centre.
    int32_t ncx = 0;
    int32_t ncy = 0;
    // An empty page rectangle means nothing was laid out yet: there is no centre to keep, and
    // dividing by its width must be avoided.
    if (m_rcPage.Width() != 0) {
        const double r = static_cast<double>(pw) / m_rcPage.Width();
        // The centre in old page pixels. With offset 300 and a view 400 wide it is 500; on a page
        // twice as wide it becomes 1000, and the offset below 799.
        const int32_t cx = (2 * m_nScrollX + m_rcView.Width()) / 2;
        const int32_t cy = (2 * m_nScrollY + m_rcView.Height()) / 2;
        ncx = Trunc(cx * r);
        ncy = Trunc(cy * r);
    }
    m_rcPage = {0, 0, pw, ph};

    const int32_t cw = m_nClientWidth;
    const int32_t ch = m_nClientHeight;
    if (pw <= cw && ph <= ch) {
        const int32_t x = (cw - pw) / 2;
        const int32_t y = (ch - ph) / 2;
        m_rcView = {x, y, x + pw, y + ph};
    } else if (pw <= cw) {
        const int32_t x = (cw - (m_bPortrait ? Trunc(ph / f) : Trunc(ph * f))) / 2;
        m_rcView = {x, 0, x + pw, ch};
    } else if (ph <= ch) {
        const int32_t y = m_bPortrait ? Trunc((ch - pw * f) / 2) : Trunc((ch - pw / f) / 2);
        m_rcView = {0, y, cw, y + ph};
    } else {
        m_rcView = {0, 0, cw, ch};
    }

    const int32_t vw = m_rcView.Width();
    const int32_t vh = m_rcView.Height();
    int32_t sx = std::max(0, Trunc(ncx - (vw / 2.0 + 0.5)));
    int32_t sy = std::max(0, Trunc(ncy - (vh / 2.0 + 0.5)));
    // An offset past the right edge is pulled back to the last valid one, and the other offset
    // moves back in the page's proportions. With pw 1000, vw 400 and sx 650, over is 50, sx
    // becomes 600 and a portrait sy drops by about 50 * f.
    if (vw + sx > pw) {
        const int32_t over = sx - (pw - vw);
        sy = m_bPortrait ? Trunc(sy - over * f) : Trunc(sy - over / f);
        sx = pw - vw;
    } else if (vh + sy > ph) {
        const int32_t over = sy - (ph - vh);
        sx = m_bPortrait ? Trunc(sx - over / f) : Trunc(sx - over * f);
        sy = ph - vh;
    }
    m_nScrollX = sx;
    m_nScrollY = sy;
    m_rcSource = GetSourceRect();
    return true;
}

bool CPreviewLayout::ScrollPage(int32_t dx, int32_t dy)
{
    const int32_t sx = std::min(m_nScrollX + dx, m_rcPage.Width() - m_rcView.Width());
    const int32_t sy = std::min(m_nScrollY + dy, m_rcPage.Height() - m_rcView.Height());
    // The lower limit is applied last, so the offset cannot end below zero.
    m_nScrollX = std::max(0, sx);
    m_nScrollY = std::max(0, sy);
    const PageRect old = m_rcSource;
    m_rcSource = GetSourceRect();
    // The rectangles are compared, not the offsets: at zoom 4, one view pixel may still show the
    // same image pixels. The new offset is kept, so small moves add up.
    return m_rcSource != old;
}

PageRect CPreviewLayout::GetSourceRect() const
{
    if (!HasPage() || m_rcPage.Width() == 0 || m_rcPage.Height() == 0)
        return {};
    // The correction in SetZoom can leave an offset below zero, which counts as zero here.
    const int32_t sx = std::max(0, m_nScrollX);
    const int32_t sy = std::max(0, m_nScrollY);
    // The two scales differ when the image's dots are not square, so each direction needs its own.
    const double kx = static_cast<double>(m_nImageWidth) / m_rcPage.Width();
    const double ky = static_cast<double>(m_nImageHeight) / m_rcPage.Height();
    return {Trunc(kx * sx), Trunc(ky * sy), Trunc(kx * (m_rcView.Width() + sx)), Trunc(ky * (m_rcView.Height() + sy))};
}

bool CPreviewLayout::IsPageLargerThanClient() const
{
    return m_rcPage.Width() > m_nClientWidth || m_rcPage.Height() > m_nClientHeight;
}

// A picture lying on the shown page with its edges left and top from the page's left and top
// edge, farX and farY from its right and bottom edge (view pixels), as it lies on the page in the
// file: a turn to the right brings the file's left edge to the top of the screen.
PagePoint CPreviewLayout::UnturnedPoint(int32_t nRotate, int32_t left, int32_t top, int32_t farX, int32_t farY) const
{
    const double z = m_dZoom;
    switch (nRotate) {
    case 0: return {Trunc(left / z), Trunc(top / z)};
    // The file's top edge is now on the right, so y counts from there and x from the top. At zoom
    // 0.5, top 100 and farX 50 give (200, 100).
    case 90: return {Trunc(top / z), Trunc(farX / z)};
    case 180: return {Trunc(farX / z), Trunc(farY / z)};
    case 270: return {Trunc(farY / z), Trunc(left / z)};
    default: return {};
    }
}

PagePoint CPreviewLayout::ClientToPage(int32_t nRotate, int32_t w, int32_t h, int32_t cx, int32_t cy) const
{
    const int32_t x = cx - m_rcView.left + m_nScrollX;
    const int32_t y = cy - m_rcView.top + m_nScrollY;
    return UnturnedPoint(nRotate, x - w / 2, y - h / 2, m_rcPage.Width() - x - w / 2, m_rcPage.Height() - y - h / 2);
}

PagePoint CPreviewLayout::OverlayToPage(int32_t nRotate, int32_t w, int32_t h, int32_t x, int32_t y) const
{
    const int32_t px = x - m_rcView.left + m_nScrollX;
    const int32_t py = y - m_rcView.top + m_nScrollY;
    return UnturnedPoint(nRotate, px, py, m_rcPage.Width() - px - w, m_rcPage.Height() - py - h);
}

int32_t PageAfterMove(PageMove move, int32_t nCurPage, int32_t nPageCount)
{
    if (nPageCount == 1)
        return -1;
    switch (move) {
    case PAGE_FIRST:
        return 0;
    case PAGE_LAST:
        return nPageCount - 1;
    case PAGE_NEXT:
        return nCurPage + 1 < nPageCount ? nCurPage + 1 : -1;
    case PAGE_PREV:
        return nCurPage - 1 >= 0 ? nCurPage - 1 : -1;
    }
    return -1;
}

int32_t PageFromText(const QString& text, int32_t nPageCount)
{
    QStringList pieces;
    SplitString(text, pieces, QLatin1Char('/'), false);
    if (pieces.isEmpty())
        return -1;
    const QString& first = pieces.front();
    // toLongLong would also take a sign or surrounding spaces, so these are refused first. An
    // empty piece passes the loop but fails the conversion, as does a number too long for 64 bits.
    for (const QChar c : first)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qlonglong n = first.toLongLong(&ok);
    if (!ok || n < 1 || n > nPageCount)
        return -1;
    return static_cast<int32_t>(n - 1);
}

bool IsPreviewCommandEnabled(int nID, bool bPage, double dZoom, int32_t nCurPage, int32_t nPageCount)
{
    if (!bPage)
        return false;
    switch (nID) {
    case ID_VIEW_ZOOMIN:
        return dZoom < CPreviewLayout::kMaxZoom;
    case ID_VIEW_ZOOMOUT:
        return dZoom > CPreviewLayout::kMinZoom;
    case ID_VIEW_ROTATELEFT:
    case ID_VIEW_ROTATERIGHT:
    case ID_VIEW_ORIGINALSIZE:
    case ID_VIEW_FITWINDOW:
    case ID_VIEW_PAGEBOX:
        return true;
    case ID_VIEW_FIRSTPAGE:
    case ID_VIEW_PREVPAGE:
        // Page indexes start at 0, so with 3 pages the backward moves stop at index 0 and the
        // forward ones at index 2.
        return nPageCount > 1 && nCurPage != 0;
    case ID_VIEW_NEXTPAGE:
    case ID_VIEW_LASTPAGE:
        return nPageCount > 1 && nCurPage + 1 != nPageCount;
    default:
        return false;
    }
}
