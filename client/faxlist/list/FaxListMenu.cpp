/*
 * Maps the folder shown in the fax list to a pop-up index. The tests run in order and the first
 * match wins, so folders 11 to 17 anywhere in the chain outrank the top folder.
 */
#include "FaxListMenu.h"

namespace {
bool InBranchOf(const QList<int>& chain, std::initializer_list<int> folders)
{
    for (int folder : folders)
        if (chain.contains(folder))
            return true;
    return false;
}
} // namespace

int FaxListPopupIndex(const QList<int>& folderChain, int topFolder)
{
    // An empty chain gives 0, which matches no folder tested here.
    const int selected = folderChain.value(0);
    if (selected == 1 || selected == 10 || selected == 18)
        return -1;
    if (InBranchOf(folderChain, {12, 13, 14, 16, 17}))
        return 8;
    if (InBranchOf(folderChain, {15}))
        return 9;
    if (InBranchOf(folderChain, {11}))
        return 7;
    switch (topFolder) {
    case 7:
        return 10;
    case 18:
        return 11;
    case 21:
        return 12;
    case 6:
        return 4;
    default:
        break;
    }
    // Reached only when no top folder above matched: folder 3 under top folder 7 gives 10, not 13.
    if (selected == 3)
        return 13;
    return topFolder == 23 ? 14 : 6;
}
