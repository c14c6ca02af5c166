#pragma once
// What Freshen does with a package once it has been received: nothing at all unless the
// publisher's signature covers it; an installer program is never run here; an archive is
// unpacked into a staging folder inside the program folder and each file renamed into place, so
// that no half-written program file is ever started. Then Storemend migrates the users'
// databases, and only after it has ended does the client start again.
#include <QString>

#include <atomic>

namespace FreshenApply {

// Kinds of payload: 1 is an installer program, every other value a zip archive.
constexpr int kKindInstaller = 1;

// Ids in Freshen's string table of why nothing was applied.
enum Refusal : unsigned int {
    kApplied = 0,
    kBadSignature = 108,
    kTooLarge = 109,
    kInstallerRefused = 110,
    kFolderReadOnly = 111,
    kNoPublisherKey = 112,
};

// Where a package is received: a new time-stamped name in the data folder.
QString NewPackagePath(int kind);

// Applies the received package (deleted in every case). entryIndex and entryCount follow the
// unpacking for the progress bar. Returns kApplied, or the refusal when nothing was changed.
unsigned int ApplyPackage(const QString& packagePath, int kind, const QString& programDir,
                          std::atomic<int>& entryIndex, std::atomic<int>& entryCount);

// Runs Storemend from the program folder and waits for it to end, then starts the client.
void RestartPrograms(const QString& programDir);

} // namespace FreshenApply
