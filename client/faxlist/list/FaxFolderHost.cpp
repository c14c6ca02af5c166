/*
 * Holds the registered host pointer and answers top-folder lookups through it.
 */
#include "FaxFolderHost.h"

#include "CommonPaths.h"
#include "TreeItemData.h"
#include "UiString.h"

#include <QDir>

namespace {
FaxFolderHost* g_host = nullptr;
}

QString NoRoomToShowText()
{
    return FillUiText(LoadUiString(40413), {QDir::toNativeSeparators(GetPrivateTempDir())});
}

FaxFolderHost* GetFaxFolderHost()
{
    return g_host;
}

void SetFaxFolderHost(FaxFolderHost* host)
{
    // Replaces only the pointer; the previous host is not deleted.
    g_host = host;
}

int HostTopFolderOf(int folderId)
{
    const QAbstractItemModel* tree = g_host ? g_host->FolderTreeModel() : nullptr;
    // The id finds the item, whose top item gives the result.
    return tree ? TreeGetTopItemData(TreeFindItemByData(*tree, folderId)) : 0;
}
