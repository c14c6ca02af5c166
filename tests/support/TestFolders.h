#pragma once
// User folders of a test database, made as the new-folder dialog makes them: the next id above the
// highest, changeable, no remark.
#include "CDBFolder.h"

inline int AddUserFolder(int parentId, const QString& name)
{
    FolderInf_s folder;
    folder.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
    folder.ParentID = parentId;
    folder.CanModi = true;
    folder.FolderName = name;
    return int(CDBFolder::AddFolder(folder));
}
