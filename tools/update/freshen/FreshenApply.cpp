/*
 * Turns a received package into an updated program folder. The dialog calls ReadPackageSize,
 * NewPackage, ApplyPackage and, after success, RestartPrograms. ApplyPackage checks the
 * publisher's signature before it opens the archive, unpacks into the journal's staging folder and
 * lets the journal move the result into place. It removes the package on every way out, and its
 * two atomic counters let the window show progress from another thread.
 */
#include "FreshenApply.h"

#include "CUpdateJournal.h"
#include "FolderRefusal.h"
#include "FreshenStringTable.h"
#include "ProgramStart.h"
#include "UpdatePackages.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"
#include "ZipUnpack.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; Storemend is started with this process's
// environment.
extern char** environ;

namespace FreshenApply {

namespace {

constexpr unsigned int kStoremendLate = 120;
constexpr unsigned int kNotStarted = 129;

// Deletes the package and builds the message. Each "%s" of the text becomes the detail; without a
// detail the placeholder just disappears.
Outcome Refuse(const QString& packagePath, unsigned int refusal, const QString& detail = QString())
{
    QFile::remove(packagePath);
    QString text = FreshenStringTable().text(refusal);
    text.replace(QLatin1String("%s"), detail);
    return {refusal, text};
}

// The program folder cannot be written: which one, why, and what would help.
Outcome ProgramDirRefused(const QString& packagePath, const QString& programDir, int error)
{
    QFile::remove(packagePath);
    return {kFolderReadOnly, FolderRefusalText(programDir, error)};
}

// What could not be put back, and where the originals wait.
Outcome NotRestored(const QString& packagePath, unsigned int refusal, const CUpdateJournal::Outcome& moved)
{
    QFile::remove(packagePath);
    return {refusal, CUpdateJournal::NotRestoredText(FreshenStringTable().text(refusal), moved)};
}

// Unpacks every entry below the staging folder; stops at the first that fails.
Outcome Stage(const QString& packagePath, const QString& staging, std::atomic<int>& entryIndex, std::atomic<int>& entryCount)
{
    ZipHandle zip = OpenZipArchive(packagePath, staging);
    if (!zip)
        return Refuse(packagePath, kArchiveUnreadable);
    ZipEntryInfo count;
    // Index -1 asks about the archive as a whole; the index that comes back is the number of
    // entries.
    GetZipEntry(zip, -1, count);
    entryCount = count.index;
    Outcome outcome;
    // A failure ends the loop through its condition, so the archive is still closed below. An
    // archive without entries leaves the outcome at kApplied.
    for (int i = 0; i < count.index && outcome.id == kApplied; i++) {
        ZipEntryInfo entry;
        // Looking up the entry and unpacking it share one result, so a name refused by either gets
        // the same message.
        unsigned int result = GetZipEntry(zip, i, entry);
        if (result == kZipOk)
            result = UnzipEntry(zip, i, entry.name);
        // A name that is no text stands as its number.
        const QString name = entry.name.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : entry.name;
        if (result == kZipNameRefused)
            outcome = Refuse(packagePath, kEntryRefused, name);
        else if (result != kZipOk)
            outcome = Refuse(packagePath, kEntryNotUnpacked, name);
        // The zero-based index of the entry handled last: with 10 entries it ends at 9.
        entryIndex = i;
    }
    CloseZipArchive(zip);
    return outcome;
}

} // namespace

// The bytes come lowest first: 00 10 00 00 is 4096, and FF FF FF FF is -1, which is refused as
// negative. Each byte is widened to unsigned before its shift, because a high fourth byte would
// not fit a signed int. A size of zero is accepted, and size is set even when it is refused.
unsigned int ReadPackageSize(const unsigned char bytes[4], int32_t& size)
{
    size = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    if (size < 0)
        return kNegativeSize;
    if (size > UpdateSettings::MaxPayloadSize())
        return kTooLarge;
    return kApplied;
}

// Returns the descriptor that holds the package, which the caller must close, or a negative value
// on failure. Every kind but the installer is given the ending of an archive.
int NewPackage(int kind, QString& path, QString* reason)
{
    return UpdatePackages::CreateHeld(kind == kKindInstaller ? QStringLiteral(".exe") : QStringLiteral(".zip"), path,
                                      reason);
}

QString FolderRefusalText(const QString& programDir, int error)
{
    return FolderRefusal::Text(FreshenStringTable().text(kFolderReadOnly), programDir, error,
                               [](unsigned int id) { return FreshenStringTable().text(id); });
}

QString PackageFileText(unsigned int refusal, const QString& path, const QString& reason)
{
    QString text = FreshenStringTable().text(refusal);
    const qsizetype file = text.indexOf(QLatin1String("%s"));
    if (file >= 0)
        text.replace(file, 2, path);
    // The search goes on behind the inserted path, so a "%s" inside a file name isn't taken for
    // the reason's place. With the text "%s: %s" and the 12-character path "/tmp/a%s.zip" it
    // starts at 12 and finds the placeholder at 14.
    const qsizetype why = text.indexOf(QLatin1String("%s"), file < 0 ? 0 : file + path.size());
    if (why >= 0)
        text.replace(why, 2, reason);
    return text;
}

// The order of the steps matters: up to the journal's Apply a refusal leaves the installed
// programs as they were, apart from what the recovery of an earlier update puts back.
Outcome ApplyPackage(const QString& packagePath, int kind, const QString& programDir,
                     std::atomic<int>& entryIndex, std::atomic<int>& entryCount)
{
    UpdateSignature::KeyFile keyFile;
    QString keyReason;
    const QByteArray key = UpdateSignature::ReadPublicKey(UpdateSettings::PublicKeyPath(programDir), keyFile, keyReason);
    // Every state but Usable ends here with its own message, so the user learns what to put right
    // about the key.
    switch (keyFile) {
    case UpdateSignature::KeyFile::Usable:
        break;
    case UpdateSignature::KeyFile::Missing:
        return Refuse(packagePath, kNoPublisherKey);
    case UpdateSignature::KeyFile::Unreadable:
        return Refuse(packagePath, kPublisherKeyUnreadable, keyReason);
    case UpdateSignature::KeyFile::OthersMayWrite:
        return Refuse(packagePath, kPublisherKeyOpen);
    case UpdateSignature::KeyFile::NotAKey:
        return Refuse(packagePath, kPublisherKeyNotAKey);
    case UpdateSignature::KeyFile::NotAFile:
        return Refuse(packagePath, kPublisherKeyNotAFile);
    }
    qint64 contentSize = 0;
    // Altered content, another key, a lacking trailer and a read error all give the same refusal.
    // contentSize is the length without the trailer.
    if (UpdateSignature::VerifyFile(packagePath, key, contentSize) != UpdateSignature::Result::Valid)
        return Refuse(packagePath, kBadSignature);
    // A signed installer is still a program for another system: nothing here could run it.
    if (kind == kKindInstaller)
        return Refuse(packagePath, kInstallerRefused);
    // The dialog tested the folder before the transfer; it may have changed since.
    if (const int error = FolderRefusal::WriteError(programDir))
        return ProgramDirRefused(packagePath, programDir, error);
    // The trailer is cut off, since a ZIP archive is read from its end: a file of 1072 bytes
    // shrinks to the 1000 that were signed.
    if (!QFile::resize(packagePath, contentSize))
        return Refuse(packagePath, kBadSignature);

    // One update of the program folder at a time; whatever an earlier one left is settled first.
    CUpdateJournal journal(programDir, true);
    if (!journal.IsLocked())
        return Refuse(packagePath, kFolderNotLocked, journal.LockError());
    // Must come before Begin: a new update may not start on a folder that an earlier one left half
    // changed.
    const CUpdateJournal::Outcome earlier = journal.Recover();
    if (!earlier.ok)
        return NotRestored(packagePath, kEarlierNotRestored, earlier);
    // The staging folder lies inside the program folder, so that every move is a rename.
    errno = 0;
    // errno was cleared above, so a zero here means that the system gave no reason, and EIO stands
    // in for it.
    if (!journal.Begin())
        return ProgramDirRefused(packagePath, programDir, errno ? errno : EIO);
    // Stage has removed the package and written the message if it failed, so its outcome is passed
    // on unchanged.
    const Outcome staged = Stage(packagePath, journal.StagingDir(), entryIndex, entryCount);
    if (staged.id != kApplied)
        return staged;
    const CUpdateJournal::Outcome moved = journal.Apply();
    // The two lists of refused names are looked at first, because they tell the user more than the
    // general failures below.
    if (!moved.ownNames.isEmpty())
        return Refuse(packagePath, kEntryRefused, moved.ownNames.join(QStringLiteral("、")));
    if (!moved.throughLink.isEmpty())
        return Refuse(packagePath, kThroughLink, moved.throughLink.join(QStringLiteral("、")));
    // The update failed but nothing is listed as not restored. If something is, the next check
    // names it instead.
    if (!moved.ok && moved.notRestored.isEmpty())
        return Refuse(packagePath, kNotReplaced, moved.failed);
    if (!moved.ok)
        return NotRestored(packagePath, kNotRestored, moved);
    QFile::remove(packagePath);
    // An empty outcome means kApplied.
    return {};
}

// Returns an empty text when Storemend ended in time and the client was started, else up to two
// lines. Trouble with Storemend doesn't keep the client from being started.
QString RestartPrograms(const QString& programDir, int limitMs)
{
    // The client opens the users' databases: it waits until they have all been migrated, or
    // until the limit; a migration that takes longer goes on by itself (each user's database is
    // migrated in one transaction, so the client meets it either before or after).
    const QByteArray program = QFile::encodeName(QDir(programDir).filePath(QStringLiteral("Storemend")));
    char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = 0;
    QStringList messages;
    const auto notStarted = [&messages](const QString& path) {
        messages << FreshenStringTable().text(kNotStarted).replace(QLatin1String("%s"), path);
    };
    // posix_spawn returns its error number directly, so anything but 0 means that no process was
    // made.
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, arguments, environ) != 0) {
        notStarted(QFile::decodeName(program));
    } else {
        const QDeadlineTimer deadline(limitMs);
        // With WNOHANG, 0 means still running. Both the ended process and an error of waitpid
        // leave the loop; the exit status isn't looked at.
        while (::waitpid(pid, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                // Rounded up to whole seconds: a limit of 1500 ms is told as 2, and 2000 ms as 2
                // as well.
                messages << FreshenStringTable().text(kStoremendLate).replace(QLatin1String("%s"), QString::number((limitMs + 999) / 1000));
                break;
            }
            QThread::msleep(20);
        }
    }
    const QString client = QDir(programDir).filePath(QStringLiteral("ToviFaxC"));
    if (!StartProgram(client, {}))
        notStarted(client);
    return messages.join(QLatin1Char('\n'));
}

} // namespace FreshenApply
