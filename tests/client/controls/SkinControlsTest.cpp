/*
 * Drives the skinned controls with simulated mouse events and checks their geometry, state,
 * signals and painted pixels. The slider, button and edge-resize tests each build a fresh
 * VoicePanel, which nests the button and slider in the panel and shows the window; the caption,
 * overlay and colour strip tests make a small window of their own. QSignalSpy counts the reports,
 * and short waits run the event loop where a result may come late.
 */
#include "CButtonEx.h"
#include "CColorWnd.h"
#include "COsdWnd.h"
#include "CSliderCtrlEx.h"
#include "CStaticEx.h"
#include "SaveScreen.h"
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The page viewer's voice panel: a three-piece panel with a back buffer, the progress slider
// (0..1000) and the play button inside.
struct VoicePanel {
    // Declared first so that it is destroyed last: members go in reverse order, so the button,
    // slider and panel leave their parents before a parent could call delete on them, which would
    // be wrong for members.
    QWidget window;
    CStaticEx panel;
    CSliderCtrlEx slider;
    CButtonEx play;

    VoicePanel()
    {
        window.resize(300, 80);
        panel.SetBitmaps(151, 153, 152);
        panel.ModifyWndFlags(0, CStaticEx::FlagThreePieces | CBaseWnd::FlagBackBuffer);
        panel.Create(&window, QRect(0, 0, 279, 59), 150);
        slider.SetBitmaps(160, 162, 161, 160, 159);
        slider.ModifyWndFlags(0, CBaseWnd::FlagParentBackground);
        slider.SetMargins(QMargins(3, 0, 5, 0), QMargins(0, 0, 0, 0));
        slider.SetRange(0, 1000, false);
        slider.Create(&panel, QRect(60, 5, 200, 18), 151);
        play.ModifyWndFlags(0, CButtonEx::FlagCheckBox | CButtonEx::FlagMaskRegion);
        // The rectangle has no size yet; SetBitmaps on the next line sizes the button from the
        // source rectangle: 39 - 10 = 29 wide and 50 - 20 = 30 high.
        play.Create(&panel, QRect(10, 20, 0, 0), 153);
        play.SetBitmaps(158, 157, 156, 155, 154, 0xFF00FF, 10, 20, 39, 50);
        window.show();
        QTest::qWait(10);
    }
};

TEST(CSliderCtrlExTest, GeometryFollowsTheThumbAndTrackMargins)
{
    VoicePanel v;
    // Thumb bitmap 11 wide, margins 3 and 5: the thumb is 9 wide; track from 4 to 196.
    EXPECT_EQ(v.slider.GetThumbRect(), QRect(QPoint(0, 0), QPoint(7, 17)));
    // The 1000 steps spread over 192 pixels of track. Position 500 puts the thumb's centre 96
    // pixels in, at x 100, and its left edge 4 before that, at 96.
    v.slider.SetPos(500);
    EXPECT_EQ(v.slider.GetThumbRect().left(), 4 + 96 - 4);
    EXPECT_EQ(v.slider.PosFromPoint(4, 0), 0);
    EXPECT_EQ(v.slider.PosFromPoint(196, 0), 1000);
    // (250 - 4) * 1000 / 192 is 1281.25, cut to 1281. Callers have to limit the result themselves,
    // as SetPos does below.
    EXPECT_EQ(v.slider.PosFromPoint(250, 0), 1281);   // not clamped here
    v.slider.SetPos(5000);
    EXPECT_EQ(v.slider.GetPos(), 1000);
    v.slider.SetRange(100, 50, false);   // a maximum below the minimum is raised
    // The range now holds the single value 100, and the position, 1000 until here, is pulled down
    // into it.
    EXPECT_EQ(v.slider.GetRangeMax(), 100);
    EXPECT_EQ(v.slider.GetPos(), 100);
}

TEST(CSliderCtrlExTest, ClickJumpsSilentlyAndDraggingPastTheEndReportsTheMaximum)
{
    VoicePanel v;
    QSignalSpy spy(&v.slider, &CBaseWnd::HScroll);
    // x 100 maps to (100 - 4) * 1000 / 192 = 500. The thumb goes there at once, but HScroll stays
    // quiet until the mouse moves with the button held.
    QTest::mousePress(&v.slider, Qt::LeftButton, {}, QPoint(100, 9));
    EXPECT_EQ(v.slider.GetPos(), v.slider.PosFromPoint(100, 9));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(SaveScreen(&v.window, QStringLiteral("CSliderCtrlEx")));
    QTest::mouseMove(&v.slider, QPoint(150, 9));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SB_THUMBTRACK);
    // x 400 lies beyond the 200-pixel slider and would map to 2062; both the stored position and
    // the reported one are limited to 1000.
    QTest::mouseMove(&v.slider, QPoint(400, 9));
    EXPECT_EQ(v.slider.GetPos(), 1000);
    EXPECT_EQ(spy.last().at(1).toInt(), 1000);
    QTest::mouseRelease(&v.slider, Qt::LeftButton, {}, QPoint(400, 9));
    const int reports = spy.count();
    QTest::mouseMove(&v.slider, QPoint(20, 9));
    EXPECT_EQ(spy.count(), reports);   // released: moving reports nothing
}

TEST(CButtonExTest, SizedByTheSourceRectangleOrTheBitmap)
{
    VoicePanel v;
    EXPECT_EQ(v.play.size(), QSize(29, 30));
    // The mask's key-coloured corners are cut out of the button, its round face is not.
    EXPECT_FALSE(v.play.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(v.play.mask().contains(QPoint(14, 15)));
    CButtonEx whole;
    // With all four source coordinates zero the button takes the size of the whole bitmap, without
    // needing a parent or Create.
    whole.SetBitmaps(158, 157, 156, 155, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(whole.size(), QSize(279, 59));
}

TEST(CButtonExTest, CheckButtonTogglesOnlyWhenReleasedOverItself)
{
    VoicePanel v;
    QSignalSpy spy(&v.play, &CBaseWnd::Command);
    const QPoint centre(14, 15);
    QTest::mousePress(&v.play, Qt::LeftButton, {}, centre);
    // The release falls outside the 29 by 30 button and cancels the press. The wait gives a late
    // Command time to show up before the count.
    QTest::mouseRelease(&v.play, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::qWait(10);
    EXPECT_EQ(v.play.GetCheck(), 0);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&v.play, Qt::LeftButton, {}, centre);
    // The check must have changed by the time the click returns, while Command is counted only
    // after the event loop has run, so it may arrive queued.
    EXPECT_EQ(v.play.GetCheck(), 1);
    QTest::qWait(10);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 153);
    EXPECT_EQ(spy.at(0).at(1).toInt(), BN_CLICKED);
    v.play.repaint();
    EXPECT_EQ(v.play.DrawnState(), CButtonEx::StatePressed);   // checked shows pressed
    v.play.setEnabled(false);
    v.play.repaint();
    EXPECT_EQ(v.play.DrawnState(), CButtonEx::StateDisabled);
    v.play.setEnabled(true);
    EXPECT_TRUE(SaveScreen(&v.window, QStringLiteral("CButtonEx")));
}

TEST(CStaticExTest, ResizeCursorsAtTheEnabledEdges)
{
    VoicePanel v;
    // The top edge is left out, so both top corners count as part of the side strips and show the
    // horizontal cursor, and the middle of the top strip keeps the arrow.
    v.panel.EnableResize(CStaticEx::EdgeLeft | CStaticEx::EdgeRight | CStaticEx::EdgeBottom);
    EXPECT_EQ(v.panel.GetWndFlags() & CStaticEx::FlagResize, CStaticEx::FlagResize);
    const int w = v.panel.width(), h = v.panel.height();
    const struct {
        QPoint point;
        Qt::CursorShape shape;
    } cases[] = {
        {{1, h - 2}, Qt::SizeBDiagCursor},       // bottom-left
        {{w - 2, h - 2}, Qt::SizeFDiagCursor},   // bottom-right
        {{1, h / 2}, Qt::SizeHorCursor},         // left strip
        {{w - 2, h / 2}, Qt::SizeHorCursor},     // right strip
        {{1, 1}, Qt::SizeHorCursor},             // top-left corner
        {{w - 2, 1}, Qt::SizeHorCursor},         // top-right corner
        {{w / 2, h - 2}, Qt::SizeVerCursor},     // bottom strip
        {{w / 2, 1}, Qt::ArrowCursor},           // top strip
        {{w / 2, h / 2}, Qt::ArrowCursor},       // inside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CStaticEx::CursorForHit(v.panel.HitTestEdges(c.point)), c.shape) << c.point.x() << "," << c.point.y();
        QTest::mouseMove(&v.panel, c.point);
        EXPECT_EQ(v.panel.cursor().shape(), c.shape);
    }
    EXPECT_EQ(v.panel.HitTestEdges(QPoint(w + 3, 5)), CStaticEx::HitNowhere);
    EXPECT_TRUE(SaveScreen(&v.panel, QStringLiteral("CStaticEx")));
}

TEST(CStaticExTest, CaptionPanel)
{
    QWidget window;
    window.resize(200, 30);
    CStaticEx caption;
    caption.ModifyWndFlags(0, CStaticEx::FlagCaption);
    caption.Create(&window, QRect(0, 0, 200, 30), 160);
    window.show();
    QTest::qWait(10);
    auto uniform = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
        return true;
    };
    EXPECT_TRUE(uniform(caption.grab().toImage()));   // empty text: nothing drawn
    // The caption's text is the widget's window title. grab paints the widget anew, so no update
    // call is needed in between.
    caption.setWindowTitle(QStringLiteral("传真预览 - 第 1 页"));
    EXPECT_FALSE(uniform(caption.grab().toImage()));
    EXPECT_TRUE(SaveScreen(&window, QStringLiteral("CStaticEx-caption")));
}

TEST(COsdWndTest, GreenTextAndNoFocus)
{
    QWidget window;
    window.resize(240, 60);
    COsdWnd osd;
    osd.setWindowTitle(QStringLiteral("100%"));
    osd.Create(&window, QRect(10, 10, 220, 40), 170);
    osd.setFocusPolicy(Qt::StrongFocus);
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window. Without this wait the check below could
    // pass merely because the window was still inactive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    osd.setFocus();
    QTest::qWait(10);
    EXPECT_FALSE(osd.hasFocus());
    const QImage shot = osd.grab().toImage();
    EXPECT_EQ(shot.pixel(2, 2), qRgb(16, 0, 16));
    EXPECT_TRUE(SaveScreen(&window, QStringLiteral("COsdWnd")));
}

TEST(CColorWndTest, StripsAndPick)
{
    int h, l, s;
    // Column 0 gives hue 26; column 100 of 200 adds 100 * 240 / 200 = 120 and gives 146. Luminance
    // is 113 at the left end, 168 in the middle and 114 at the last column.
    CColorWnd::ColumnHLS(CColorWnd::ModeHue, 0, 200, 0, h, l, s);
    EXPECT_EQ(std::make_tuple(h, l, s), std::make_tuple(26, 113, 240));
    CColorWnd::ColumnHLS(CColorWnd::ModeHue, 100, 200, 0, h, l, s);
    EXPECT_EQ(std::make_tuple(h, l, s), std::make_tuple(146, 168, 240));
    CColorWnd::ColumnHLS(CColorWnd::ModeHue, 199, 200, 0, h, l, s);
    EXPECT_EQ(std::make_tuple(h, l), std::make_tuple(24, 114));   // 238 + 26 wraps past 240
    CColorWnd::ColumnHLS(CColorWnd::ModeLuminance, 100, 200, 57, h, l, s);
    EXPECT_EQ(std::make_tuple(h, l, s), std::make_tuple(57, 192, 233));

    QWidget window;
    window.resize(220, 50);
    CColorWnd hue, luminance;
    hue.SetMode(CColorWnd::ModeHue);
    hue.Create(&window, QRect(10, 5, 200, 16), 180);
    luminance.SetMode(CColorWnd::ModeLuminance);
    luminance.SetHue(160);
    luminance.Create(&window, QRect(10, 28, 200, 16), 181);
    window.show();
    QSignalSpy spy(&hue, &CColorWnd::ColorPick);
    QTest::mousePress(&hue, Qt::LeftButton, {}, QPoint(50, 8));
    QTest::mouseMove(&hue, QPoint(60, 8));
    QTest::mouseRelease(&hue, Qt::LeftButton, {}, QPoint(60, 8));
    // One pick for the press and one for the drag; the release adds none.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), WM_COLORWND_PICK);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 180);
    EXPECT_TRUE(SaveScreen(&window, QStringLiteral("CColorWnd")));
}

} // namespace
