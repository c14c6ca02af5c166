/*
 * Checks that making a tree item bold leaves its expanded and selected states alone, and that the
 * splitter ignores the mouse around the bar below its top pane. The splitter tests with panes
 * share Frame, a shown window with three stacked panes, and move its bars through Drag. They
 * compare the pane sizes before and after, and ask FrozenBand and DropsPoint where the ignored
 * area ends.
 */
#include "CToviSplitWnd.h"
#include "CTreeCtrlEx.h"
#include "SaveScreen.h"
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CTreeCtrlExTest, BoldChangesNothingElse)
{
    CTreeCtrlEx tree;
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("收件箱 (3)")});
    auto* child = new QTreeWidgetItem(root, {QStringLiteral("已读")});
    new QTreeWidgetItem(&tree, {QStringLiteral("发件箱")});
    root->setExpanded(true);
    root->setSelected(true);
    EXPECT_EQ(tree.IsItemBold(child), 0u);
    tree.SetItemBold(root, true);
    // IsItemBold returns the state bit itself, TVIS_BOLD or 0, not a bool.
    EXPECT_EQ(tree.IsItemBold(root), TVIS_BOLD);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->isSelected());
    tree.SetItemBold(root, false);
    EXPECT_EQ(tree.IsItemBold(root), 0u);
    EXPECT_TRUE(root->isExpanded() && root->isSelected());
    tree.SetItemBold(root, true);
    tree.resize(200, 120);
    tree.show();
    EXPECT_TRUE(SaveScreen(&tree, QStringLiteral("CTreeCtrlEx")));
}

struct Frame {
    QWidget window;
    CToviSplitWnd splitter{&window};
    Frame()
    {
        window.resize(300, 500);
        splitter.setGeometry(0, 0, 300, 500);
        for (const char* text : {"广告", "传真列表", "预览"}) {
            auto* pane = new QLabel(QString::fromUtf8(text));
            pane->setMinimumHeight(10);
            splitter.addWidget(pane);
        }
        // These add up to 460 in a splitter 500 high. QSplitter shares out the rest, so the tests
        // compare with sizes() read back, not with these numbers.
        splitter.setSizes({60, 200, 200});
        window.show();
        QTest::qWait(10);
    }
    void Drag(QSplitterHandle* handle, int fromY, int toY)
    {
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, fromY));
        QTest::mouseMove(handle, QPoint(100, toY));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, toY));
    }
};

TEST(CToviSplitWndTest, BarBelowTheTopPaneIsFrozen)
{
    Frame f;
    const QList<int> before = f.splitter.sizes();
    f.Drag(f.splitter.handle(1), 1, 100);
    EXPECT_EQ(f.splitter.sizes(), before);
    // Hovering there never shows the resizing cursor.
    QTest::mouseMove(f.splitter.handle(1), QPoint(100, 1));
    EXPECT_EQ(f.splitter.handle(1)->cursor().shape(), Qt::ArrowCursor);
    // The bar below the middle pane moves.
    f.Drag(f.splitter.handle(2), 1, 60);
    EXPECT_NE(f.splitter.sizes(), before);
    EXPECT_EQ(f.splitter.sizes().at(0), before.at(0));
    EXPECT_TRUE(SaveScreen(&f.window, QStringLiteral("CToviSplitWnd")));
}

TEST(CToviSplitWndTest, BandEdgesAndAMiddleBarInsideTheBand)
{
    Frame f;
    const QRect band = f.splitter.FrozenBand();
    const QPoint paneBottomLeft = f.splitter.widget(0)->mapToGlobal(QPoint(0, f.splitter.widget(0)->height()));
    // The band is in screen coordinates and reaches from 20 pixels above the pane's bottom edge to
    // 40 below it. Its first row and column belong to it; the row at 40 and the column at the
    // pane's width do not.
    EXPECT_EQ(band.top(), paneBottomLeft.y() - 20);
    EXPECT_TRUE(f.splitter.DropsPoint(QPoint(band.left(), band.top())));
    EXPECT_FALSE(f.splitter.DropsPoint(QPoint(band.left(), paneBottomLeft.y() + 40)));   // bottom edge is outside
    EXPECT_FALSE(f.splitter.DropsPoint(QPoint(band.left() + f.splitter.widget(0)->width(), band.top())));
    // A middle pane so low that its bar lies in the band: that bar is frozen too.
    f.splitter.setSizes({60, 15, 385});
    QTest::qWait(10);
    // The middle pane is only about 15 pixels high, so the bar under it falls within the 40 pixels
    // below the top pane.
    const QList<int> before = f.splitter.sizes();
    f.Drag(f.splitter.handle(2), 1, 150);
    EXPECT_EQ(f.splitter.sizes(), before);
}

TEST(CToviSplitWndTest, NoPanesNoMouse)
{
    CToviSplitWnd empty;
    // An empty band does not let the mouse through: with no top pane to measure, the point is
    // dropped all the same.
    EXPECT_TRUE(empty.DropsPoint(QPoint(0, 0)));
    EXPECT_TRUE(empty.FrozenBand().isEmpty());
}

} // namespace
