#pragma once
// The client's folders and files beyond the library's: the languages folder, moving, listing and
// path parts, and the account the program runs under. The rest is the library's, called as it
// is: the program, data, advertisement, temporary, private temporary and user folders
// (CommonPaths.h: GetModuleDir, GetDataDir, GetAdvDir, GetTempDir, GetPrivateTempDir,
// GetUserDir, GetSendFilePath, GetUserCoversDir, GetUserFootersDir, GetUserBadgesDir),
// time-stamped names and files, existence, folder creation, copying and path parts
// (CommonFiles.h: GetTimeFileName, CreateTimeStampFile, IsPathExist, CreateDirs, CopyFileData,
// ReplaceFileData, GetFileName, GetFileExt) and whole-file reads (FileBytes.h: ReadFileBytes,
// read-only).
#include "CommonFiles.h"
#include "CommonPaths.h"

#include <QString>
#include <QStringList>

// <program folder>/Languages/ (language modules, read-only).
QString GetLanguagesDir();
// <private temporary folder>/FaxPic/: working copies of fax pages, emptied when the main window
// closes; empty when the private folder cannot be had.
QString GetFaxPicDir();
// Removes the private temporary folder with everything in it (at start, before anything uses it,
// and at exit), except the folders a running fax editor holds (CHeldFolder): its working copy of a
// fax outlives the client that started it, and stays until the editor is done with it.
void RemoveTempFiles();
// The source's bytes put in place of target (ReplaceFileData: a failed copy leaves an old target
// whole), then the source removed; true only when both succeeded. Moving a file onto itself
// leaves it in place and succeeds.
bool MoveFileData(const QString& target, const QString& source);
// Appends folder/name for every entry of folder whose name matches pattern ("*" and "?"; "*.*"
// means every name). Matching sub-folders are searched in turn with the same pattern when recurse
// is set (links to folders are listed, not followed), otherwise listed like files. Nothing for an
// empty folder.
void ListFolderFiles(const QString& folder, QStringList& files, const QString& pattern, bool recurse);
// The path without its last '.' and what follows; unchanged without a '.'.
QString StripExtension(const QString& path);
// The account the program runs under and the host it belongs to; false when the account cannot
// be looked up (the outputs are then unchanged).
bool GetCurrentAccountName(QString& name, QString& domain);
