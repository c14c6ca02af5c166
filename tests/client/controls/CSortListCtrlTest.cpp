/*
 * Drives CSortListCtrl through its item, tick, selection and sorting calls and compares the
 * resulting rows. Most tests start from the same two-column, unticked list. What counts as
 * selected depends on m_bCheckBoxMode: ticks when it is set, highlighted rows when it is not. The
 * last test also puts the list in a window to look at its palette and save a picture.
 */
#include "CSortListCtrl.h"
#include "SaveScreen.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Collects the row numbers in the order the list hands them out. GetNextSelectedItem takes pos by
// reference and moves it on, and a zero position ends the loop. Row 0 must therefore have a
// non-zero position, or a walk that begins there would stop at once.
std::vector<int> Walk(CSortListCtrl& list)
{
    std::vector<int> visited;
    POSITION pos = list.GetFirstSelectedItemPosition();
    while (pos)
        visited.push_back(list.GetNextSelectedItem(pos));
    return visited;
}

void Fill(CSortListCtrl& list, const QStringList& names)
{
    list.setColumnCount(2);
    list.setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("传真")});
    for (int i = 0; i < names.size(); ++i) {
        list.InsertItem(i, names[i]);
        list.SetItemText(i, 1, QStringLiteral("0755-%1").arg(1000 + i));
        // Every row starts explicitly unticked, so the tests below can count on a known state.
        list.SetTicked(i, false);
    }
}

TEST(CSortListCtrlTest, CheckBoxModeWalksTheTickedItems)
{
    CSortListCtrl list;
    Fill(list, {"a", "b", "c", "d", "e"});
    list.m_bCheckBoxMode = true;
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), 0);   // nothing ticked
    for (int i : {0, 3, 4})
        list.SetTicked(i, true);
    // Row 1 is highlighted but not ticked, so the two modes must give different answers: three
    // rows with check boxes, one without.
    list.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(list.GetSelectedCount(), 3);
    EXPECT_EQ(Walk(list), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(Walk(list), (std::vector<int>{0, 3, 4}));   // and again from the start
    list.m_bCheckBoxMode = false;
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(Walk(list), (std::vector<int>{1}));
}

TEST(CSortListCtrlTest, ToggleAndInvert)
{
    CSortListCtrl list;
    list.InvertCheckAll();   // empty list: nothing happens
    Fill(list, {"a", "b", "c", "d"});
    for (int i : {0, 1, 2})
        list.SetTicked(i, true);
    // One row is still unticked, so the toggle ticks all four. The next toggle finds all of them
    // ticked and clears them.
    list.ToggleCheckAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list.IsTicked(i)) << i;
    list.ToggleCheckAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(list.IsTicked(i)) << i;
    list.SetTicked(2, true);
    list.InvertCheckAll();
    EXPECT_EQ(std::vector<bool>({list.IsTicked(0), list.IsTicked(1), list.IsTicked(2), list.IsTicked(3)}),
              std::vector<bool>({true, true, false, true}));
    // Rows 0, 1 and 3 are ticked here and row 2 is not, so the highlighted pair 1 and 2 is mixed.
    list.topLevelItem(1)->setSelected(true);
    list.topLevelItem(2)->setSelected(true);
    list.ToggleCheckSelected();   // not all highlighted ticked: tick them
    EXPECT_TRUE(list.IsTicked(1) && list.IsTicked(2));
    list.ToggleCheckSelected();
    EXPECT_FALSE(list.IsTicked(1) || list.IsTicked(2));
    list.InvertCheckSelected();
    EXPECT_TRUE(list.IsTicked(1) && list.IsTicked(2));
    // Row 0 was never highlighted, so the three calls on the selection leave its tick alone.
    EXPECT_TRUE(list.IsTicked(0));
}

TEST(CSortListCtrlTest, ItemValuesBesideTheItems)
{
    CSortListCtrl list;
    Fill(list, {"a", "b"});
    list.SetItemDataEx(0, 70);
    list.SetItemDataEx(1, 71);
    EXPECT_EQ(list.GetItemDataEx(1), 71);
    EXPECT_EQ(list.GetItemData(1), 71);
    // The list still has two rows; a value may be stored at index 2 without a third row, but
    // reading index 3 throws.
    list.SetItemDataEx(2, 72);   // one past the end appends
    EXPECT_EQ(list.GetItemDataEx(2), 72);
    EXPECT_THROW(list.GetItemDataEx(3), std::out_of_range);
    EXPECT_THROW(list.GetItemDataEx(-1), std::out_of_range);
    // The column is twice as wide as its text.
    EXPECT_EQ(list.CalcColumnWidth(QStringLiteral("姓名")), 2 * list.fontMetrics().horizontalAdvance(QStringLiteral("姓名")));
}

TEST(CSortListCtrlTest, HeaderClickSortsIgnoringCase)
{
    CSortListCtrl list;
    Fill(list, {"beta", "Alpha", "ALPHA", "alpha", "Gamma", "delta"});
    // Clicks 5 pixels inside the first header section, through the viewport, which is the widget
    // that receives the mouse.
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(list.header()->sectionPosition(0) + 5, 5));
    QStringList order;
    // Lower-casing hides which spelling of "alpha" comes first, since equal names have no order
    // this test relies on.
    for (int i = 0; i < list.GetItemCount(); ++i)
        order << list.GetItemText(i, 0).toLower();
    EXPECT_EQ(order, QStringList({"alpha", "alpha", "alpha", "beta", "delta", "gamma"}));
    EXPECT_EQ(list.OnCompareItems(list.topLevelItem(0), list.topLevelItem(1), 0), 0);
    // Sorting by the same column again reverses the direction, so the largest name moves to the
    // top.
    list.SortByColumn(0);   // second click: descending
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("Gamma"));
}

TEST(CSortListCtrlTest, HighlightStaysWhiteOnBlueWithoutFocus)
{
    QWidget dialog;
    dialog.resize(320, 160);
    CSortListCtrl list(&dialog);
    list.setGeometry(5, 5, 310, 120);
    QLineEdit other(&dialog);
    other.setGeometry(5, 130, 100, 24);
    Fill(list, {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
    list.topLevelItem(1)->setSelected(true);
    dialog.show();
    // Focus goes to the edit, so the list has to show its highlight without it. The Inactive
    // colours must match the Active ones for the row to look the same.
    other.setFocus();
    QTest::qWait(10);
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight),
              list.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CSortListCtrl")));
}

} // namespace
