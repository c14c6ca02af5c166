// The fax list's context menu by the folder shown: the first rule that matches wins.
#include "FaxListMenu.h"

#include <gtest/gtest.h>

TEST(FaxListMenuTest, PopupByFolderChainAndTopFolder)
{
    // The chain runs from the shown folder up through its parents, so top repeats its last entry.
    struct Case {
        QList<int> chain;
        int top;
        int popup;
    };
    // Folder 102 below 12 gets 8 as 12 itself does, though {11, 10} gives 7: ancestors count, and
    // 12 wins over 11.
    const Case cases[] = {
        {{1}, 1, -1},           {{10}, 10, -1},        {{18}, 18, -1},       {{12, 11, 10}, 10, 8},
        {{13, 11, 10}, 10, 8},  {{14, 11, 10}, 10, 8}, {{16, 10}, 10, 8},    {{17, 10}, 10, 8},
        {{15, 10}, 10, 9},      {{11, 10}, 10, 7},     {{8, 7}, 7, 10},      {{7}, 7, 10},
        {{19, 18}, 18, 11},     {{20, 18}, 18, 11},    {{21}, 21, 12},       {{6}, 6, 4},
        {{3, 1}, 1, 13},        {{23}, 23, 14},        {{101, 23}, 23, 14},  {{4, 2, 1}, 1, 6},
        {{101, 1}, 1, 6},       {{22}, 22, 6},         {{102, 12, 11, 10}, 10, 8},
    };
    // A mismatch does not end the loop, so the message names the row by its shown folder and top.
    for (const Case& c : cases)
        EXPECT_EQ(FaxListPopupIndex(c.chain, c.top), c.popup) << c.chain.value(0) << " in " << c.top;
}
