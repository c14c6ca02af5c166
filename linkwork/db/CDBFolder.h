#pragma once
// The table TCFolderInf: the user's fax folders. The 23 system folders (ids 1 to 23) are
// written afresh at every connect with the names of the current language; folders the user
// makes have ids above 100.
#include "Records.h"

#include <QString>

#include <vector>

class CDBFolder
{
public:
    static bool CreateTable(const QString& tableName);

    // One folder by id; false and the record untouched when there is none.
    static bool GetFolder(int folderId, FolderInf_s& folder);
    // By parent and name (the whole name, ignoring the case of the Latin letters, as every
    // name look-up of the tables); first match.
    static bool GetFolder(int parentId, const QString& name, FolderInf_s& folder);
    // By name, compared the same way; first match.
    static bool GetFolder(const QString& name, FolderInf_s& folder);
    // Every folder in the engine's order; the vector is emptied first.
    static bool GetFolders(std::vector<FolderInf_s>& folders);
    // The highest id, but at least 100: a new user folder gets this + 1.
    static unsigned int GetMaxFolderID();
    // Insert with the record's own id; returns that id, or 0 (never a folder id) when nothing
    // was written: no database, an id below 1, an id already taken, an engine error.
    static unsigned int AddFolder(FolderInf_s& folder);
    // Update parent, flag, name and remark of the record's id; returns that id, or 0 when no
    // row was changed (no database, no folder of that id, an engine error).
    static unsigned int ModiFolder(FolderInf_s& folder);
    static bool DelFolder(int folderId);
    // Every folder of that name, compared as by GetFolder.
    static bool DelFolder(const QString& name);
};
