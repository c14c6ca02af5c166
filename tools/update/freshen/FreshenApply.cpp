#include "FreshenApply.h"

#include "CommonPaths.h"
#include "FreshenStringTable.h"
#include "ProgramStart.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"
#include "ZipUnpack.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace FreshenApply {

namespace {

constexpr unsigned int kStoremendLate = 120;

Outcome Refuse(const QString& packagePath, unsigned int refusal, const QString& detail = QString())
{
    QFile::remove(packagePath);
    QString text = FreshenStringTable().text(refusal);
    text.replace(QLatin1String("%s"), detail);
    return {refusal, text};
}

bool Rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves the staged tree into the program folder. Each file it replaces goes to the same relative
// place below aside, so that all of it can be put back: what has been moved is recorded as it
// happens and undone, in reverse, when a later step fails.
class Move {
public:
    Move(const QString& staging, const QString& programDir, const QString& aside)
        : m_staging(staging), m_program(programDir), m_aside(aside)
    {
    }
    ~Move()
    {
        if (!m_done)
            Undo();
    }

    // False with the program folder's relative name that could not be put in place.
    bool Run(QString& failed)
    {
        QStringList files, folders;
        QDirIterator it(m_staging, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(m_staging).relativeFilePath(it.next());
            (it.fileInfo().isDir() ? folders : files) << relative;
        }
        files.sort();
        folders.sort(); // a parent before its children
        for (const QString& relative : folders) {
            if (!MakeFolder(relative)) {
                failed = relative;
                return false;
            }
        }
        for (const QString& relative : files) {
            if (!MoveFile(relative)) {
                failed = relative;
                return false;
            }
        }
        m_done = true;
        return true;
    }

private:
    struct Step {
        QString target;
        QString kept; // where the replaced file went; empty when there was none
    };

    bool MakeFolder(const QString& relative)
    {
        const QString target = QDir(m_program).filePath(relative);
        const QFileInfo info(target);
        if (info.isDir() && !info.isSymLink())
            return true;
        if (info.exists() || info.isSymLink() || !QDir().mkdir(target))
            return false;
        m_madeFolders << target;
        return true;
    }

    bool MoveFile(const QString& relative)
    {
        const QString target = QDir(m_program).filePath(relative);
        const QFileInfo info(target);
        // A file never takes the place of a folder (whatever is below it would go with it).
        if (info.isDir() && !info.isSymLink())
            return false;
        Step step{target, QString()};
        if (info.exists() || info.isSymLink()) {
            step.kept = QDir(m_aside).filePath(relative);
            if (!QDir().mkpath(QFileInfo(step.kept).path()) || !Rename(target, step.kept))
                return false;
        }
        if (!Rename(QDir(m_staging).filePath(relative), target)) {
            if (!step.kept.isEmpty() && !Rename(step.kept, target))
                std::fprintf(stderr, "Freshen: %s could not be put back from %s\n", qUtf8Printable(target), qUtf8Printable(step.kept));
            return false;
        }
        m_steps.push_back(step);
        return true;
    }

    void Undo()
    {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
            const bool back = step->kept.isEmpty() ? QFile::remove(step->target) : Rename(step->kept, step->target);
            if (!back)
                std::fprintf(stderr, "Freshen: %s could not be put back\n", qUtf8Printable(step->target));
        }
        for (auto folder = m_madeFolders.crbegin(); folder != m_madeFolders.crend(); ++folder)
            QDir().rmdir(*folder);
    }

    QString m_staging;
    QString m_program;
    QString m_aside;
    std::vector<Step> m_steps;
    QStringList m_madeFolders;
    bool m_done = false;
};

// Unpacks every entry below the staging folder; stops at the first that fails.
Outcome Stage(const QString& packagePath, const QString& staging, std::atomic<int>& entryIndex, std::atomic<int>& entryCount)
{
    ZipHandle zip = OpenZipArchive(packagePath, staging);
    if (!zip)
        return Refuse(packagePath, kArchiveUnreadable);
    ZipEntryInfo count;
    GetZipEntry(zip, -1, count);
    entryCount = count.index;
    Outcome outcome;
    for (int i = 0; i < count.index && outcome.id == kApplied; i++) {
        ZipEntryInfo entry;
        unsigned int result = GetZipEntry(zip, i, entry);
        if (result == kZipOk)
            result = UnzipEntry(zip, i, entry.name);
        // A name that is no text stands as its number.
        const QString name = entry.name.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : entry.name;
        if (result == kZipNameRefused)
            outcome = Refuse(packagePath, kEntryRefused, name);
        else if (result != kZipOk)
            outcome = Refuse(packagePath, kEntryNotUnpacked, name);
        entryIndex = i;
    }
    CloseZipArchive(zip);
    return outcome;
}

} // namespace

QString NewPackagePath(int kind)
{
    const QString folder = GetDataDir();
    QDir().mkpath(folder);
    const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("--")
        + QString::number(QRandomGenerator::global()->bounded(1000000)) + (kind == kKindInstaller ? QStringLiteral(".exe") : QStringLiteral(".zip"));
    return folder + name;
}

Outcome ApplyPackage(const QString& packagePath, int kind, const QString& programDir,
                     std::atomic<int>& entryIndex, std::atomic<int>& entryCount)
{
    const QByteArray key = UpdateSignature::ReadPublicKey(UpdateSettings::PublicKeyPath(programDir));
    if (key.isEmpty())
        return Refuse(packagePath, kNoPublisherKey);
    qint64 contentSize = 0;
    if (UpdateSignature::VerifyFile(packagePath, key, contentSize) != UpdateSignature::Result::Valid)
        return Refuse(packagePath, kBadSignature);
    // A signed installer is still a program for another system: nothing here could run it.
    if (kind == kKindInstaller)
        return Refuse(packagePath, kInstallerRefused);
    if (!UpdateSettings::IsFolderWritable(programDir))
        return Refuse(packagePath, kFolderReadOnly);
    if (!QFile::resize(packagePath, contentSize))
        return Refuse(packagePath, kBadSignature);

    // Both inside the program folder, so that every move is a rename on one file system.
    QTemporaryDir staging(QDir(programDir).filePath(QStringLiteral(".update-XXXXXX")));
    QTemporaryDir aside(QDir(programDir).filePath(QStringLiteral(".replaced-XXXXXX")));
    if (!staging.isValid() || !aside.isValid())
        return Refuse(packagePath, kFolderReadOnly);
    const Outcome staged = Stage(packagePath, staging.path(), entryIndex, entryCount);
    if (staged.id != kApplied)
        return staged;
    QString failed;
    Move move(staging.path(), programDir, aside.path());
    if (!move.Run(failed))
        return Refuse(packagePath, kNotReplaced, failed);
    QFile::remove(packagePath);
    return {};
}

QString RestartPrograms(const QString& programDir, int limitMs)
{
    // The client opens the users' databases: it waits until they have all been migrated, or
    // until the limit; a migration that takes longer goes on by itself (each user's database is
    // migrated in one transaction, so the client meets it either before or after).
    const QByteArray program = QFile::encodeName(QDir(programDir).filePath(QStringLiteral("Storemend")));
    char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = 0;
    QString late;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, arguments, environ) == 0) {
        const QDeadlineTimer deadline(limitMs);
        while (::waitpid(pid, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                late = FreshenStringTable().text(kStoremendLate).replace(QLatin1String("%s"), QString::number((limitMs + 999) / 1000));
                break;
            }
            QThread::msleep(20);
        }
    }
    StartProgram(QDir(programDir).filePath(QStringLiteral("ToviFaxC")), {});
    return late;
}

} // namespace FreshenApply
