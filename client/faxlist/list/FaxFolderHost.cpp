#include "FaxFolderHost.h"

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
