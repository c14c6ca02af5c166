#pragma once
// Folders only the process's own user may use: what others could read or replace (a socket, a
// lock, deciphered files, a converter's profile) is kept in them.
#include <QString>

// Whether dir is a real folder (no link) of the process's own user that nobody else may enter
// (no group or other permission bits).
bool IsPrivateDir(const QString& dir);
// Makes dir (its parent must exist) a folder only its user may use: created with mode 0700, or an
// existing real folder of the user's own set to 0700. False when dir is someone else's, a link or
// a file, or cannot be made; reason, when given, then holds the system's words for it.
bool CreatePrivateDir(const QString& dir, QString* reason = nullptr);
// Makes path and every missing folder above it. False when one cannot be made: failed then names
// the folder that could not be made (or that is no folder) and reason gives the system's words.
bool MakeDirPath(const QString& path, QString& failed, QString& reason);
