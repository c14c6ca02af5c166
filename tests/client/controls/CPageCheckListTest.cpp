/*
 * Checks that a CPageCheckList shows one row with a tick box for each page and reports the ticked
 * ones as page numbers counted from 1.
 */
#include "CPageCheckList.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

TEST(CPageCheckList, OneTickableRowPerPage)
{
    CPageCheckList list;
    list.SetPages(QStringLiteral("选择"), QStringLiteral("页码"), 4, false);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("选择"));
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("页码"));
    // Row 3 shows page 4, since rows count from 0 and pages from 1.
    EXPECT_EQ(list.GetItemText(3, 1), QStringLiteral("4"));
    EXPECT_TRUE(list.GetItemText(3, 0).isEmpty());
    EXPECT_TRUE(list.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(list.TickedPages().empty());

    // Row 3 is ticked before row 1, so the result {2, 4} cannot come from the order of ticking.
    list.topLevelItem(3)->setCheckState(0, Qt::Checked);
    list.topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(list.TickedPages(), (std::vector<int>{2, 4})) << "in row order";
    list.SetAllTicked(true);
    EXPECT_EQ(list.TickedPages(), (std::vector<int>{1, 2, 3, 4}));
    list.SetAllTicked(false);
    EXPECT_TRUE(list.TickedPages().empty());

    // Set again, the list holds the new pages only.
    list.SetPages(QStringLiteral("a"), QStringLiteral("b"), 2, true);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.TickedPages(), (std::vector<int>{1, 2}));
    // With no pages the list is emptied, even though ticking was asked for.
    list.SetPages(QStringLiteral("a"), QStringLiteral("b"), 0, true);
    EXPECT_EQ(list.GetItemCount(), 0);
}

} // namespace
