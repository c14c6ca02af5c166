#include "CPreviewLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CPreviewLayout Layout(int w, int h, int rx, int ry, int cw, int ch)
{
    CPreviewLayout layout;
    layout.SetPage(w, h, rx, ry);
    layout.m_nClientWidth = cw;
    layout.m_nClientHeight = ch;
    return layout;
}

} // namespace

TEST(CPreviewLayout, PageFactorAndOrientation)
{
    struct Case { int w, h, rx, ry; double factor; bool portrait; };
    const Case cases[] = {
        {1728, 1100, 204, 98, 297.0 / 210, true},
        {1728, 1145, 204, 98, (1145 * 297.0 / 1100) / 210, true},
        {1728, 2200, 204, 196, 297.0 / 210, true},
        {2480, 3508, 300, 300, 297.0 / 210, false},
        {1100, 1728, 98, 204, (1100 * 297.0 / 1100) / 210, false},
    };
    for (const Case& c : cases) {
        const CPreviewLayout layout = Layout(c.w, c.h, c.rx, c.ry, 400, 300);
        EXPECT_DOUBLE_EQ(layout.m_dPageFactor, c.factor) << c.w << "x" << c.h;
        EXPECT_EQ(layout.m_bPortrait, c.portrait) << c.w << "x" << c.h;
    }
}

TEST(CPreviewLayout, FitToWindowCentresThePage)
{
    struct Case { int w, h, cw, ch; PageRect page; double zoom; };
    const Case cases[] = {
        // A portrait page in a wide client is as high as the client: width trunc(600 / f) = 424.
        {1728, 2200, 800, 600, {(800 - 424) / 2, 0, (800 - 424) / 2 + 424, 599}, 424.0 / 1728},
        // In a tall client it is as wide as the client: height trunc(300 * f) = 424, and the width
        // comes back from it as trunc(424 / f) = 299.
        {1728, 2200, 300, 900, {0, (900 - 424) / 2, 299, (900 - 424) / 2 + 424}, 299.0 / 1728},
        // Sideways (not 1728 wide): trunc(600 * f) = 848 > 800, so as wide: h = trunc(800 / f) = 565,
        // w = trunc(565 * f) = 799.
        {3508, 2480, 800, 600, {0, (600 - 565) / 2, 799, (600 - 565) / 2 + 565}, 565.0 / 2480},
    };
    for (const Case& c : cases) {
        CPreviewLayout layout = Layout(c.w, c.h, 204, 196, c.cw, c.ch);
        layout.FitToWindow();
        EXPECT_EQ(layout.m_rcPage, c.page) << c.cw << "x" << c.ch;
        EXPECT_EQ(layout.m_rcView, c.page);
        EXPECT_EQ(layout.m_rcSource, (PageRect{0, 0, c.w, c.h}));
        EXPECT_DOUBLE_EQ(layout.m_dZoom, c.zoom);
        EXPECT_EQ(layout.m_nScrollX, 0);
    }
}

TEST(CPreviewLayout, ZoomStepsLimitsAndSnap)
{
    CPreviewLayout layout = Layout(1728, 2200, 204, 196, 800, 600);
    layout.FitToWindow();
    // From 9.5 a step stores the limit and lays nothing out.
    ASSERT_TRUE(layout.SetZoom(9.5, CPreviewLayout::ZOOM_SET));
    const PageRect page = layout.m_rcPage;
    EXPECT_FALSE(layout.SetZoom(1, CPreviewLayout::ZOOM_STEP));
    EXPECT_EQ(layout.m_dZoom, 10.0);
    EXPECT_EQ(layout.m_rcPage, page);
    EXPECT_FALSE(IsPreviewCommandEnabled(ID_VIEW_ZOOMIN, true, layout.m_dZoom, 0, 1));
    EXPECT_TRUE(layout.SetZoom(-1, CPreviewLayout::ZOOM_STEP));
    EXPECT_DOUBLE_EQ(layout.m_dZoom, 10 / 1.1);
    // Down to the other limit.
    EXPECT_FALSE(layout.SetZoom(0.05, CPreviewLayout::ZOOM_SET));
    EXPECT_EQ(layout.m_dZoom, 0.1);
    EXPECT_FALSE(IsPreviewCommandEnabled(ID_VIEW_ZOOMOUT, true, layout.m_dZoom, 0, 1));
    // Near 1 snaps to 1.
    EXPECT_TRUE(layout.SetZoom(0.995, CPreviewLayout::ZOOM_SET));
    EXPECT_EQ(layout.m_dZoom, 1.0);
    EXPECT_EQ(layout.m_rcPage, (PageRect{0, 0, 1728, static_cast<int>(1728 * (297.0 / 210))}));
    // A half notch of the wheel.
    layout.SetZoom(0.5, CPreviewLayout::ZOOM_SET);
    layout.SetZoom(0.5, CPreviewLayout::ZOOM_STEP);
    EXPECT_DOUBLE_EQ(layout.m_dZoom, 0.5 * std::pow(1.1, 0.5));
    // Without a page nothing is laid out.
    CPreviewLayout empty;
    EXPECT_FALSE(empty.SetZoom(1, CPreviewLayout::ZOOM_SET));
}

TEST(CPreviewLayout, ZoomViewRectangles)
{
    const double f = 297.0 / 210;
    struct Case { int w, h, cw, ch; double zoom; PageRect view; };
    const Case cases[] = {
        // Fits both ways: centred.
        {1728, 2200, 1000, 1000, 0.4, {(1000 - 691) / 2, (1000 - 977) / 2, (1000 - 691) / 2 + 691, (1000 - 977) / 2 + 977}},
        // Higher than the client only.
        {1728, 2200, 800, 600, 0.4, {(800 - static_cast<int>(977 / f)) / 2, 0, (800 - static_cast<int>(977 / f)) / 2 + 691, 600}},
        // Wider only (sideways page): pw = trunc(2480 * f * 0.4) = 1402, ph = 992.
        {3508, 2480, 800, 1200, 0.4, {0, static_cast<int>((1200 - 1402 / f) / 2), 800, static_cast<int>((1200 - 1402 / f) / 2) + 992}},
        // Larger both ways.
        {1728, 2200, 300, 200, 0.4, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        CPreviewLayout layout = Layout(c.w, c.h, 204, 196, c.cw, c.ch);
        layout.FitToWindow();
        ASSERT_TRUE(layout.SetZoom(c.zoom, CPreviewLayout::ZOOM_SET));
        EXPECT_EQ(layout.m_rcView, c.view) << c.cw << "x" << c.ch;
    }
}

TEST(CPreviewLayout, ImageNotFaxWideLiesOnItsSide)
{
    // 2480 x 3508 at 300 dpi: paper 297 mm, laid out sideways: 3508 x f x zoom wide, 3508 x zoom
    // high (f = 297/210): at 0.2, trunc(992.26) x trunc(701.6); fitted into 800 x 600, as wide as
    // the client: h = trunc(800 / f) = 565, w = trunc(565 x f) = 799.
    CPreviewLayout layout = Layout(2480, 3508, 300, 300, 800, 600);
    EXPECT_FALSE(layout.m_bPortrait);
    EXPECT_DOUBLE_EQ(layout.m_dPageFactor, 297.0 / 210);
    layout.FitToWindow();
    EXPECT_EQ(layout.m_rcPage, (PageRect{0, 17, 799, 582}));
    EXPECT_DOUBLE_EQ(layout.m_dZoom, 565.0 / 3508);
    ASSERT_TRUE(layout.SetZoom(0.2, CPreviewLayout::ZOOM_SET));
    EXPECT_EQ(layout.m_rcPage, (PageRect{0, 0, 992, 701}));
    EXPECT_EQ(layout.m_rcView, (PageRect{0, 0, 800, 600}));
}

TEST(CPreviewLayout, ZoomKeepsTheCentreAndScrollStaysOnThePage)
{
    CPreviewLayout layout = Layout(1728, 2200, 204, 196, 300, 200);
    layout.FitToWindow();
    ASSERT_TRUE(layout.SetZoom(0.4, CPreviewLayout::ZOOM_SET));
    // From the fitted page (141 x 199, centre (70, 99)) the zoom to 691 x 977 keeps the centre:
    // r = 691 / 141, new centre (343, 485), offset (trunc(343 - 150.5), trunc(485 - 100.5)).
    EXPECT_EQ(layout.m_nScrollX, 192);
    EXPECT_EQ(layout.m_nScrollY, 384);
    layout.ScrollReset();
    EXPECT_TRUE(layout.ScrollPage(100, 200));
    EXPECT_EQ(layout.m_nScrollX, 100);
    EXPECT_EQ(layout.m_nScrollY, 200);
    const int cx = (2 * 100 + 300) / 2;
    const int cy = (2 * 200 + 200) / 2;
    const int oldWidth = layout.m_rcPage.Width();
    ASSERT_TRUE(layout.SetZoom(1, CPreviewLayout::ZOOM_STEP));
    const double r = static_cast<double>(layout.m_rcPage.Width()) / oldWidth;
    EXPECT_EQ(layout.m_nScrollX, static_cast<int>(static_cast<int>(cx * r) - 150.5));
    EXPECT_EQ(layout.m_nScrollY, static_cast<int>(static_cast<int>(cy * r) - 100.5));
    // Panning stops at the page's edges.
    layout.ScrollPage(100000, 100000);
    EXPECT_EQ(layout.m_nScrollX, layout.m_rcPage.Width() - 300);
    EXPECT_EQ(layout.m_nScrollY, layout.m_rcPage.Height() - 200);
    EXPECT_EQ(layout.m_rcSource.right, static_cast<int>(1728.0 / layout.m_rcPage.Width() * layout.m_rcPage.Width()));
    EXPECT_TRUE(layout.ScrollReset());
    EXPECT_EQ(layout.m_nScrollX, 0);
    EXPECT_EQ(layout.m_nScrollY, 0);
    EXPECT_FALSE(layout.ScrollReset());
    EXPECT_EQ(layout.m_rcSource.left, 0);
}

TEST(CPreviewLayout, ZoomOutAtThePageEdgeCorrectsTheOverflow)
{
    // At 0.4 the page is 691 x 977 in a 300 x 200 client; zooming out to 0.2 (345 x 488) from the
    // right or bottom edge puts the kept centre (r = 345 / 691) too near that edge: the offset is
    // pulled back to the edge and the other one moves by the overflow times the page factor.
    struct Case { int dx, dy; int sx, sy; };
    const Case cases[] = {
        // Right edge: centre (541, 877) -> (270, 437), offset (119, 336); 119 - 45 = 74 too far
        // right, so y = trunc(336 - 74 x f) = 231 and x = 345 - 300.
        {100000, 100000, 45, 231},
        // Bottom edge only: centre (150, 877) -> (74, 437), offset (0, 336); 336 - 288 = 48 too
        // low, so x = trunc(0 - 48 / f) = -33 (drawn from 0) and y = 488 - 200.
        {-100000, 100000, -33, 288},
    };
    for (const Case& c : cases) {
        CPreviewLayout layout = Layout(1728, 2200, 204, 196, 300, 200);
        layout.FitToWindow();
        ASSERT_TRUE(layout.SetZoom(0.4, CPreviewLayout::ZOOM_SET));
        layout.ScrollPage(c.dx, c.dy);
        ASSERT_TRUE(layout.SetZoom(0.2, CPreviewLayout::ZOOM_SET));
        EXPECT_EQ(layout.m_rcPage, (PageRect{0, 0, 345, 488}));
        EXPECT_EQ(layout.m_rcView, (PageRect{0, 0, 300, 200}));
        EXPECT_EQ(layout.m_nScrollX, c.sx) << c.dx;
        EXPECT_EQ(layout.m_nScrollY, c.sy) << c.dx;
    }
}

TEST(CPreviewLayout, SourceRectAfterQuarterTurns)
{
    // A turned page swaps its sides: 1728 x 2200 turned is 2200 x 1728, laid out sideways with the
    // same factor, and turned back it is the same page again.
    CPreviewLayout layout = Layout(1728, 2200, 204, 196, 400, 400);
    const double f = layout.m_dPageFactor;
    for (int turn = 1; turn <= 4; ++turn) {
        layout.TurnPage();
        layout.FitToWindow();
        ASSERT_TRUE(layout.SetZoom(0.4, CPreviewLayout::ZOOM_SET));
        layout.ScrollReset();
        const bool sideways = turn % 2 == 1;
        EXPECT_EQ(layout.m_bPortrait, !sideways);
        EXPECT_DOUBLE_EQ(layout.m_dPageFactor, f);
        const int pw = sideways ? static_cast<int>(1728 * f * 0.4) : static_cast<int>(1728 * 0.4);
        const int ph = sideways ? static_cast<int>(1728 * 0.4) : static_cast<int>(1728 * f * 0.4);
        EXPECT_EQ(layout.m_rcPage, (PageRect{0, 0, pw, ph})) << turn * 90;
        const PageRect src = layout.GetSourceRect();
        EXPECT_EQ(src.left, 0);
        EXPECT_EQ(src.right, static_cast<int>(static_cast<double>(layout.m_nImageWidth) / pw * layout.m_rcView.Width()));
        EXPECT_EQ(src.bottom, static_cast<int>(static_cast<double>(layout.m_nImageHeight) / ph * layout.m_rcView.Height()));
    }
}

TEST(CPreviewLayout, PageMovesAndTypedPages)
{
    struct Move { PageMove move; int cur, count, result; };
    const Move moves[] = {
        {PAGE_NEXT, 2, 3, -1}, {PAGE_PREV, 0, 3, -1}, {PAGE_NEXT, 0, 3, 1}, {PAGE_PREV, 2, 3, 1},
        {PAGE_FIRST, 2, 3, 0}, {PAGE_LAST, 0, 3, 2}, {PAGE_FIRST, 0, 1, -1}, {PAGE_LAST, 0, 1, -1},
    };
    for (const Move& m : moves)
        EXPECT_EQ(PageAfterMove(m.move, m.cur, m.count), m.result) << m.move << " " << m.cur;

    struct Typed { const char* text; int result; };
    const Typed typed[] = {{"2/3", 1}, {"/3", 2}, {"3", 2}, {"1", 0}, {"0", -1}, {"4", -1}, {"a", -1},
                           {"2a", -1}, {"", -1}, {"/", -1}, {"-1", -1}, {"99999999999999999999999", -1}};
    for (const Typed& t : typed)
        EXPECT_EQ(PageFromText(QString::fromUtf8(t.text), 3), t.result) << t.text;
}

TEST(CPreviewLayout, CommandEnabling)
{
    struct Case { int id; bool page; double zoom; int cur, count; bool enabled; };
    const Case cases[] = {
        {ID_VIEW_FIRSTPAGE, true, 0.4, 0, 3, false}, {ID_VIEW_PREVPAGE, true, 0.4, 0, 3, false},
        {ID_VIEW_NEXTPAGE, true, 0.4, 0, 3, true},   {ID_VIEW_LASTPAGE, true, 0.4, 2, 3, false},
        {ID_VIEW_FIRSTPAGE, true, 0.4, 1, 3, true},  {ID_VIEW_NEXTPAGE, true, 0.4, 0, 1, false},
        {ID_VIEW_ZOOMIN, true, 9.9, 0, 1, true},     {ID_VIEW_ZOOMOUT, true, 0.1, 0, 1, false},
        {ID_VIEW_ROTATELEFT, true, 0.4, 0, 1, true}, {ID_VIEW_FITWINDOW, false, 0.4, 0, 1, false},
        {ID_VIEW_PAGEBOX, true, 0.4, 0, 1, true},    {ID_VIEW_ORIGINALSIZE, false, 0.4, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPreviewCommandEnabled(c.id, c.page, c.zoom, c.cur, c.count), c.enabled) << c.id;
}

namespace {

// A page 864 x 1221 at zoom 0.5 (or as given), drawn into the client from (10, 20) and scrolled
// by (30, 40) (or as given).
CPreviewLayout PlacedLayout(double dZoom, int32_t sx, int32_t sy)
{
    CPreviewLayout layout;
    layout.SetPage(1728, 2443, 204, 196);
    layout.m_dZoom = dZoom;
    layout.m_rcPage = {0, 0, 864, 1221};
    layout.m_rcView = {10, 20, 410, 320};
    layout.m_nScrollX = sx;
    layout.m_nScrollY = sy;
    return layout;
}

} // namespace

TEST(CPreviewLayout, SealUnderTheCursorOnTheUnturnedPage)
{
    // A 40 x 20 seal centred on the cursor; (X, Y) = cursor - view origin + scroll.
    struct Case { double zoom; int sx, sy, cx, cy, rotate; PagePoint page; };
    const Case cases[] = {
        // X = 130, Y = 90: left 110, top 80, from the right 864 - 130 - 20 = 714, from the bottom 1121.
        {0.5, 30, 40, 110, 70, 0, {220, 160}},
        {0.5, 30, 40, 110, 70, 90, {160, 1428}},
        {0.5, 30, 40, 110, 70, 180, {1428, 2242}},
        {0.5, 30, 40, 110, 70, 270, {2242, 220}},
        {0.5, 30, 40, 110, 70, 45, {0, 0}},
        // Quotients are cut: 111 / 0.4 = 277.5, 81 / 0.4 = 202.5.
        {0.4, 30, 40, 111, 71, 0, {277, 202}},
        // ... toward zero also left of and above the page: -23 / 0.4 = -57.5, -10 / 0.4 = -25.
        {0.4, 0, 0, 7, 20, 0, {-57, -25}},
    };
    for (const Case& c : cases) {
        const CPreviewLayout layout = PlacedLayout(c.zoom, c.sx, c.sy);
        const PagePoint pt = layout.ClientToPage(c.rotate, 40, 20, c.cx, c.cy);
        EXPECT_EQ(pt.x, c.page.x) << c.rotate << " at " << c.cx << "," << c.cy;
        EXPECT_EQ(pt.y, c.page.y) << c.rotate << " at " << c.cx << "," << c.cy;
    }
}

TEST(CPreviewLayout, OverlayOnTheUnturnedPage)
{
    // A 432 x 611 overlay whose top-left corner is drawn at (-20, 80): the page's left edge, 100
    // view pixels below its top (view origin (10, 20), scroll (30, 40)).
    struct Case { int rotate; PagePoint page; };
    const Case cases[] = {
        {0, {0, 200}},
        {90, {200, 864}},
        {180, {864, 1020}},
        {270, {1020, 0}},
        {360, {0, 0}},
    };
    const CPreviewLayout layout = PlacedLayout(0.5, 30, 40);
    for (const Case& c : cases) {
        const PagePoint pt = layout.OverlayToPage(c.rotate, 432, 611, -20, 80);
        EXPECT_EQ(pt.x, c.page.x) << c.rotate;
        EXPECT_EQ(pt.y, c.page.y) << c.rotate;
    }
}
