#pragma once
// Brings the database of every user of this installation to the current layout: the users are
// the folders under the client's users folder (the Fax.DBFolder rule of its settings), each
// user's file is opened with the database password and the library's migration passes run over
// it in one transaction. A database that fails is named on the error stream, left as it was,
// and the next user follows.
#include <QString>

#include <cstdio>

namespace StoremendRun {

// The users folder of the client's settings (Preferences.ini, read only).
QString UsersFolder();

// Migrates every "<usersFolder>/<user>/user.kq" that exists; returns the number that failed.
int MigrateAll(const QString& usersFolder, std::FILE* errors);

} // namespace StoremendRun
