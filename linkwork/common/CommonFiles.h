#pragma once
// File names, folder creation, file copying and the time-stamped names of new files.
// Names that came from Windows peers may still separate folders with '\\'; the name helpers
// treat '\\' like '/'.
#include <QString>

// The text after the last '/' or '\\'; the whole text when there is none.
QString GetFileName(const QString& path);
// The text after the last '.' of the whole path, without the point; empty when there is none.
// A point in a folder name counts too ("/dir.old/file" gives "old/file").
QString GetFileExt(const QString& path);
// False for an empty text, and for a path ending in a separator unless it is the root "/";
// otherwise whether a file, folder or symbolic link of that name exists.
bool IsPathExist(const QString& path);
// Creates every missing folder along path, shallowest first, after turning its backslashes into
// slashes in the caller's string. True only when this call created the deepest folder, so an
// existing path gives false.
bool CreateDirs(QString& path);
void ToForwardSlashes(QString& text);
// Whether a name from outside (the server, a package) is one plain path component that stays in
// the folder it is put in: not empty, not "." or "..", no '/', '\\' or NUL, at most 255 bytes in
// UTF-8.
bool IsPlainFileName(const QString& name);
// Copies the bytes of source into target (target first): written beside the target and renamed
// over it only once every byte reached the disk, so a failed copy leaves an old target whole and no
// new one. False when either name is empty, a file cannot be opened, or a read or write fails;
// reason, when given, then says why. Copying a file onto itself leaves it as it is and succeeds.
bool CopyFileData(const QString& target, const QString& source, QString* reason = nullptr);
// Whether both names lead to one existing file (through links and other spellings of the path).
bool IsSameFile(const QString& a, const QString& b);
// "YYYYMMDDhhmmss--N" from the local time and a number 0..32767 from a generator seeded once per
// process, so that runs do not repeat each other's names; callers add the extension.
QString GetTimeFileName();
// A new empty file (mode 0600) in folder named by a time-stamped name and extension (".tif", or
// empty), created exclusively: a name that is taken is drawn again, so no existing file is ever
// reused. The path, or empty when no file could be made.
QString CreateTimeStampFileIn(const QString& folder, const QString& extension);
// The same in the private temporary folder (GetPrivateTempDir).
QString CreateTimeStampFile(const QString& extension);
// Puts a copy of source in place of target, as CopyFileData does (a failed copy leaves an old
// target whole). False when the copy or the rename fails; reason, when given, says why.
bool ReplaceFileData(const QString& target, const QString& source, QString* reason = nullptr);
