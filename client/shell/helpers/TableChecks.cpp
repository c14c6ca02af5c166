/*
 * Each check loads its whole table afresh and scans it in memory; a folder table that cannot be
 * read counts as "not inside".
 */
#include "TableChecks.h"

#include "CDBBlack.h"
#include "CDBFolder.h"

#include <vector>

bool IsFolderInside(int folder, int ancestor)
{
    std::vector<FolderInf_s> folders;
    if (!CDBFolder::GetFolders(folders))
        return false;
    const auto find = [&](int id) -> const FolderInf_s* {
        for (const FolderInf_s& f : folders)
            if (f.FolderID == id)
                return &f;
        return nullptr;
    };
    int id = folder;
    for (size_t steps = 0; steps < folders.size(); steps++) {
        const FolderInf_s* at = find(id);
        if (!at)
            return false;
        // The parent id is compared as well, so an ancestor that has no row of its own in the
        // table still matches its direct children.
        if (at->FolderID == ancestor || at->ParentID == ancestor)
            return true;
        id = at->ParentID;
    }
    return false;
}

bool IsNumberBlocked(const QString& number)
{
    const QString wanted = number.trimmed();
    std::vector<BlackInf_s> blocked;
    CDBBlack::GetBlackLists(blocked);
    for (const BlackInf_s& entry : blocked)
        if (entry.BlackNum.trimmed() == wanted)
            return true;
    return false;
}
