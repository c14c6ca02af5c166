/*
 * Picks a menu by fixed folder ids, testing first for those that get none.
 */
#include "FolderTreeMenu.h"

int FolderTreePopupIndex(int folderId, int topFolderId)
{
    if (folderId == 3 || topFolderId == 7 || topFolderId == 6)
        return -1;
    if (topFolderId == 10)
        return 3;
    return 2;
}
