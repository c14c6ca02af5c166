#pragma once
// Read-only program files (languages, sounds, default.tif, help) sit beside the program;
// writable data (the Users tree, Preferences.ini, stored files) lives in the data folder, which
// is not the program folder on a system-wide installation.
#include <QString>

namespace AppDirs {

// Folder of the running executable (the host program, also when called from a shared library),
// with '/' separators and no '/' at the end; empty when it cannot be read.
QString programDir();

// The data folder, no '/' at the end: $TOVIFAX_HOME when set and not empty, else the program
// folder when the user may write there, else "<XDG data home>/ToviFax" (created when missing).
QString dataDir();
// The same rule for a given program folder.
QString dataDirFor(const QString& programFolder);

} // namespace AppDirs
