#pragma once
// Which pop-up of menu 136 the fax list's context menu shows for the folder shown.
#include <QList>

// folderChain: the selected folder first, then each folder above it; topFolder: the top system
// folder of its branch. -1 for no menu (the inbox, approval-flow and sent folders themselves).
int FaxListPopupIndex(const QList<int>& folderChain, int topFolder);
