/*
 * Checks how skinned controls redraw, share backgrounds and keep their back buffers, using a
 * subclass that counts calls. A colour change is broadcast to the controls alive at that moment
 * and also stored in the skin profile, which outlives a test and so has to be reset. The other
 * tests show real windows and let events run before looking at pixels or counts, because painting
 * happens in the event loop.
 */
#include "CBaseWnd.h"
#include "CStaticEx.h"
#include "SkinProfile.h"
#include "SaveScreen.h"
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Probe : public CBaseWnd {
public:
    using CBaseWnd::CBaseWnd;
    int redraws = 0;
    int paints = 0;
    void Redraw() override
    {
        // Counts and then passes on to the base, so the normal redraw still takes place.
        ++redraws;
        CBaseWnd::Redraw();
    }

protected:
    void DrawWnd(QPainter&) override { ++paints; }
};

TEST(CBaseWndTest, BaseColourBroadcastReachesLiveControlsOnly)
{
    auto first = std::make_unique<Probe>();
    auto gone = std::make_unique<Probe>();
    Probe second;
    // Destroyed before the broadcast: a control must drop out of the set when it dies, or the
    // broadcast would call a deleted object.
    gone.reset();
    CBaseWnd::SetSkinBaseColor(1, RGB(1, 2, 3));   // nonzero flag: nothing at all
    EXPECT_EQ(first->redraws, 0);
    EXPECT_FALSE(SkinProfile::Value(SkinProfile::kBaseColorKey).isValid());
    // A COLORREF keeps red in the low byte: 0x12 = 18, 0x74 = 116 and 0xCD = 205, hence RGB(18,
    // 116, 205) below.
    CBaseWnd::SetSkinBaseColor(0, 0xCD7412);
    EXPECT_EQ(first->redraws, 1);
    EXPECT_EQ(second.redraws, 1);
    EXPECT_EQ(GetSkinColor(0), RGB(18, 116, 205));
    CBaseWnd::BroadcastSkinColorChanged(WM_SKIN_DRAWPARENTBK);   // other codes are ignored
    EXPECT_EQ(second.redraws, 1);
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QVariant());
}

TEST(CBaseWndTest, ChildTakesItsBackgroundFromTheParentsBackBuffer)
{
    for (bool backBuffer : {false, true}) {
        // Window, panel and child are declared parent first, so each child is destroyed before its
        // parent.
        QWidget window;
        window.resize(300, 80);
        CStaticEx panel;
        panel.SetBitmaps(151, 153, 152);
        panel.ModifyWndFlags(0, CStaticEx::FlagThreePieces | (backBuffer ? quint32(CBaseWnd::FlagBackBuffer) : 0u));
        panel.Create(&window, QRect(0, 0, 279, 59), 150);
        Probe child;
        child.ModifyWndFlags(0, CBaseWnd::FlagParentBackground);
        child.Create(&panel, QRect(40, 20, 30, 20), 151);
        window.show();
        QTest::qWait(10);
        const QImage panelShot = panel.grab().toImage();
        EXPECT_EQ(panel.BackBuffer() != nullptr, backBuffer);
        // What the child painted into its picture, before it reached the screen.
        QPixmap picture(child.size());
        // Starts transparent, so an alpha of 0 afterwards means that nothing was copied.
        picture.fill(Qt::transparent);
        {
            QPainter dc(&picture);
            panel.OnDrawParentBk(&child, dc, child.rect());
        }
        const QRgb copied = picture.toImage().pixel(5, 10);
        if (backBuffer) {
            // The child sits at (40, 20) in the panel, so its pixel (5, 10) is the panel's (45,
            // 30).
            EXPECT_EQ(copied, panelShot.pixel(45, 30));
            EXPECT_TRUE(SaveScreen(&window, QStringLiteral("CBaseWnd")));
        } else {
            EXPECT_EQ(qAlpha(copied), 0);
        }
    }
}

TEST(CBaseWndTest, BackBufferFollowsTheSizeAndDisablingRepaints)
{
    QWidget window;
    window.resize(200, 100);
    Probe control;
    control.ModifyWndFlags(0, CBaseWnd::FlagBackBuffer);
    control.Create(&window, QRect(0, 0, 50, 20), 7);
    window.show();
    QTest::qWait(10);
    ASSERT_NE(control.BackBuffer(), nullptr);
    EXPECT_EQ(control.BackBuffer()->size(), QSize(50, 20));
    control.resize(80, 30);
    control.repaint();
    EXPECT_EQ(control.BackBuffer()->size(), QSize(80, 30));
    const int before = control.paints;
    control.setEnabled(false);
    // Lets the disabled state paint before enabling again; otherwise both updates could merge into
    // one paint.
    QTest::qWait(10);
    control.setEnabled(true);
    QTest::qWait(10);
    EXPECT_GE(control.paints, before + 2);
}

} // namespace
