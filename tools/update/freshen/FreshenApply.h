#pragma once
// What Freshen does with a package once it has been received: nothing at all unless the
// publisher's signature covers it; an installer program is never run here. An archive is applied
// whole or not at all, even when Freshen is killed on the way: every entry is unpacked and checked
// in a staging folder inside the program folder first, then the files go into place under a
// journal (CUpdateJournal) that the next start of Freshen, Updater or the client reads to put
// back what an interrupted update moved. When anything fails, what was moved is put back and
// nothing is started; what cannot be put back is named with the folder that keeps the originals.
// Then Storemend migrates the users' databases, and the client starts again when it has ended or
// after a time limit.
#include "CUpdateJournal.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace FreshenApply {

// Kinds of payload: 1 is an installer program, every other value a zip archive.
constexpr int kKindInstaller = 1;

// Ids in Freshen's string table of why nothing was applied.
enum Refusal : unsigned int {
    kApplied = 0,
    kNegativeSize = 105,
    kBadSignature = 108,
    kTooLarge = 109,
    kInstallerRefused = 110,
    kFolderReadOnly = 111,
    kNoPublisherKey = 112,
    kEntryRefused = 116,     // %s: the entry's name
    kEntryNotUnpacked = 117, // %s: the entry's name
    kArchiveUnreadable = 118,
    kNotReplaced = 119,      // %s: the file of the program folder
    kNotRestored = 127,      // CUpdateJournal::NotRestoredText of an update that failed
    kEarlierNotRestored = 128, // CUpdateJournal::NotRestoredText of an interrupted update
    kThroughLink = 130,      // %s: the names that lead through a link of the program folder
    kFolderNotLocked = 131,  // %s: the system's reason
    kPackageUnmade = 132,    // %s: the file, %s: the system's reason
    kPackageUnwritten = 133, // %s: the file, %s: the system's reason
    kPublisherKeyUnreadable = 160, // %s: the system's reason
    kPublisherKeyOpen = 161,       // its group or every account may change it
    kPublisherKeyNotAKey = 162,
    kPublisherKeyNotAFile = 163,
};

// How long the client waits for Storemend before it starts anyway.
constexpr int kStoremendLimitMs = 120000;

struct Outcome {
    unsigned int id = kApplied;
    QString message; // the refusal's text, empty when applied
};

// The package's size, the first four bytes the update service sends (a little-endian signed
// number): kApplied when it is taken (0 up to the settings' limit), else kNegativeSize or
// kTooLarge. size gets the number either way.
unsigned int ReadPackageSize(const unsigned char bytes[4], int32_t& size);

// Where a package is received: a new time-stamped file in the data folder, held until the
// descriptor returned is closed (UpdatePackages); -1 when none can be made, path then naming
// what could not be made and reason, when given, the system's words for it.
int NewPackage(int kind, QString& path, QString* reason = nullptr);
// The message that the program folder cannot be written (kFolderReadOnly), error being the
// system's error number met: the folder, the reason, and advice that fits it.
QString FolderRefusalText(const QString& programDir, int error);
// The message that no package file can be made (kPackageUnmade), or that the package could not
// be written whole into it (kPackageUnwritten): the file (or folder) and the system's reason.
QString PackageFileText(unsigned int refusal, const QString& path, const QString& reason);

// Applies the received package (deleted in every case). entryIndex and entryCount follow the
// unpacking for the progress bar.
Outcome ApplyPackage(const QString& packagePath, int kind, const QString& programDir,
                     std::atomic<int>& entryIndex, std::atomic<int>& entryCount);

// Runs Storemend from the program folder and waits for it to end, at most limitMs, then starts
// the client. Empty, or the message telling that Storemend has not ended in time (it goes on, and
// the client starts all the same), and a line naming each program that could not be started.
QString RestartPrograms(const QString& programDir, int limitMs = kStoremendLimitMs);

} // namespace FreshenApply
