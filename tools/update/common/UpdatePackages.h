#pragma once
// The packages Freshen receives into the data folder ("<yyyyMMddHHmmss>--<n>.zip", or ".exe" for
// an installer). A package is held, from its creation until Freshen is done with it, by a lock on
// the file that the system lets go however Freshen ends; a package that nobody holds is one that
// an earlier run left behind (killed on the way), and the next start of Freshen or Updater
// removes it. Nothing else in the data folder is touched.
#include <QString>

namespace UpdatePackages {

// Whether a file name is one Freshen gives its packages.
bool IsPackageName(const QString& fileName);

// Creates a new package file in the data folder and holds it: the open descriptor (to be closed
// once the package is applied or deleted), or -1. path receives the file's name; on failure the
// file (or the folder above it) that could not be made, and reason, when given, the system's
// words for it.
int CreateHeld(const QString& extension, QString& path, QString* reason = nullptr);

// Removes the packages of the data folder that no running Freshen holds.
void RemoveLeftPackages();

} // namespace UpdatePackages
