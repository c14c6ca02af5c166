#include "FaxFolderHost.h"

#include "TreeItemData.h"

namespace {
FaxFolderHost* g_host = nullptr;
}

FaxFolderHost* GetFaxFolderHost()
{
    return g_host;
}

void SetFaxFolderHost(FaxFolderHost* host)
{
    g_host = host;
}

int HostTopFolderOf(int folderId)
{
    const QAbstractItemModel* tree = g_host ? g_host->FolderTreeModel() : nullptr;
    return tree ? TreeGetTopItemData(TreeFindItemByData(*tree, folderId)) : 0;
}
