#pragma once

#include <QString>

#include <cstdint>

// A rectangle by its edges, right and bottom outside it, as the page viewer's arithmetic counts.
struct PageRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PageRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const PageRect& o) const { return !(*this == o); }
};

struct PagePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PagePoint& o) const { return x == o.x && y == o.y; }
};

// Where a page image lies in the viewer: the whole page at the zoom, the drawn part of the client,
// the part of the image drawn and the scroll offset. Kept apart from the window so that every
// layout rule can be checked without one. The page is always drawn with the paper's proportions:
// a portrait page (1728 pixels wide) is W x W*factor, any other image H*factor x H. Every real
// number becomes an integer by truncation toward zero, every halving is an integer division.
class CPreviewLayout
{
public:
    enum ZoomMode { ZOOM_SET, ZOOM_STEP, ZOOM_RELAYOUT };

    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 10.0;

    // A new page image of w x h pixels at rx x ry dpi: its factor and orientation; no layout yet.
    void SetPage(int32_t w, int32_t h, int32_t rx, int32_t ry);
    // The page image turned by a quarter: the sizes swap, the factor stays.
    void TurnPage();
    void ClearPage();
    bool HasPage() const { return m_nImageWidth > 0 && m_nImageHeight > 0; }

    // The whole page fitted and centred in the client.
    void FitToWindow();
    // Sets, steps (1.1 to the power of value) or only re-lays out the zoom; false, with the
    // layout left as it was, without a page or when a set or step lands on a limit.
    bool SetZoom(double dValue, ZoomMode mode);
    // Moves the offset by (dx, dy) within the page; true when the part of the image drawn changed.
    bool ScrollPage(int32_t dx, int32_t dy);
    // Back to the top-left corner of the page.
    bool ScrollReset() { return ScrollPage(-m_nScrollX, -m_nScrollY); }
    // The part of the image under the view rectangle; empty without a page.
    PageRect GetSourceRect() const;
    // Whether the whole page is larger than the client either way (panning is possible).
    bool IsPageLargerThanClient() const;

    // Where a picture of w x h view pixels centred on the client point (cx, cy) has its top-left
    // corner on the page as it lies in the file (unturned by nRotate degrees), in the page's
    // square pixels: the place a seal under the cursor is stamped at. (0, 0) for any other turn.
    PagePoint ClientToPage(int32_t nRotate, int32_t w, int32_t h, int32_t cx, int32_t cy) const;
    // The same for a picture of w x h view pixels whose top-left corner is at the client point
    // (x, y): the place a header or footer is merged at.
    PagePoint OverlayToPage(int32_t nRotate, int32_t w, int32_t h, int32_t x, int32_t y) const;

    int32_t m_nImageWidth = 0;
    int32_t m_nImageHeight = 0;
    int32_t m_nClientWidth = 0;
    int32_t m_nClientHeight = 0;
    double m_dPageFactor = 297.0 / 210;
    bool m_bPortrait = true;
    double m_dZoom = -1.0;
    PageRect m_rcPage;
    PageRect m_rcView;
    PageRect m_rcSource;
    int32_t m_nScrollX = 0;
    int32_t m_nScrollY = 0;

private:
    PagePoint UnturnedPoint(int32_t nRotate, int32_t left, int32_t top, int32_t farX, int32_t farY) const;
};

// Page moves of the viewer: the page index a move leads to, or -1 when it changes nothing.
enum PageMove { PAGE_FIRST, PAGE_PREV, PAGE_NEXT, PAGE_LAST };
int32_t PageAfterMove(PageMove move, int32_t nCurPage, int32_t nPageCount);
// The page index a typed page number ("2", "2/3", "/3") leads to, or -1 when the text is refused:
// the first piece between '/' must be decimal digits naming a page from 1 to nPageCount.
int32_t PageFromText(const QString& text, int32_t nPageCount);

// The viewer's own commands.
enum PreviewCommand {
    ID_VIEW_ZOOMIN = 32794,
    ID_VIEW_ZOOMOUT = 32795,
    ID_VIEW_ROTATELEFT = 32829,
    ID_VIEW_ROTATERIGHT = 32830,
    ID_VIEW_ORIGINALSIZE = 32831,
    ID_VIEW_FIRSTPAGE = 32832,
    ID_VIEW_LASTPAGE = 32833,
    ID_VIEW_PREVPAGE = 32834,
    ID_VIEW_NEXTPAGE = 32835,
    ID_VIEW_FITWINDOW = 32836,
    ID_VIEW_PAGEBOX = 32877,
};
// Whether a viewer command can run with the page (or none) shown at the zoom, page and count given.
bool IsPreviewCommandEnabled(int nID, bool bPage, double dZoom, int32_t nCurPage, int32_t nPageCount);
