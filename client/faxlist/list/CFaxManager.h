#pragma once
// Keeps the folder captions' unread counts and the main fax list in step with the local fax
// table. The network library calls InsertRec, ListRemoveRec and UpdateTreeNum back whenever a
// reply stores, refiles or deletes a record; the client's own commands call them likewise. Each
// call reads the database afresh: no count is kept.
#include "Records.h"

#include <QString>

class CToviFaxCView;

class CFaxManager {
public:
    virtual ~CFaxManager() = default;

    // Registers the three callbacks with the network library.
    static void RegisterCallbacks();
    static void InsertRec(const Record_s* rec);
    static void ListRemoveRec(const Record_s* rec);
    static void UpdateTreeNum(int folderId);
    static int CountUnread(int folderId);
    // Writes the folder's name with the count in parentheses (bold), or the plain name (not bold),
    // into the folder's own tree item.
    static void SetFolderCaption(const FolderInf_s& folder, int count);
    static void LoadFolders();
    static void FillList(CToviFaxCView* list, int folderId, bool clear);
    static void UpdateRec(const Record_s* rec);

    // Writes the record export file: 30 lines of the record's fields, then the stored file's bytes
    // as they are stored. False when the target cannot be written (an older file then stays
    // whole); reason, when given, says why.
    static bool ExportRecord(const QString& path, const Record_s& rec, QString* reason = nullptr);
    // A plain copy of the stored file in the private temporary folder, under a time-stamped name
    // without extension, into workingPath (a file that does not decipher is copied as it is; a
    // stored file that cannot be read leaves no copy). With ask set and the setting
    // General.DeleteBeforeSave on, the user picks the pages to keep. False when the user cancels,
    // keeping the pages fails or no private folder can be had; no copy is left then. The caller
    // removes the copy once it has served.
    static bool MakeWorkingCopy(QString& workingPath, const QString& storedPath, const Record_s& rec, bool ask);
    // Writes the type the chosen name names (SaveAsTypes): the working file copied as it is for the
    // record's pages or recording (a PDF is made in the working file beforehand), the record
    // export file for any name of no listed type. False, and nothing written, for a name of a type
    // the record cannot be (a recording under a page file's name, pages under a sound file's).
    // A write the disk refuses leaves an older file whole and reason, when given, says why.
    static bool SaveRecordFileAs(const QString& chosenPath, const QString& workingPath, const Record_s& rec,
                                 QString* reason = nullptr);
};
