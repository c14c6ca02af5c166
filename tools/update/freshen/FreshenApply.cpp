#include "FreshenApply.h"

#include "CommonPaths.h"
#include "ProgramStart.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"
#include "ZipUnpack.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace FreshenApply {

namespace {

unsigned int Refuse(const QString& packagePath, unsigned int refusal)
{
    QFile::remove(packagePath);
    return refusal;
}

// Every staged file replaces its counterpart in the program folder (rename: a program that is
// started meanwhile sees the old file or the new one, never half of one). A file that cannot be
// put in place leaves the old one, as a file in use did on the systems the updates came from.
void MoveIntoPlace(const QString& staging, const QString& programDir)
{
    QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(staging).relativeFilePath(source);
        const QString target = QDir(programDir).filePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
            std::fprintf(stderr, "Freshen: %s not replaced\n", qUtf8Printable(target));
    }
    // Folders of the archive with no file in them.
    QDirIterator folders(staging, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (folders.hasNext())
        QDir().mkpath(QDir(programDir).filePath(QDir(staging).relativeFilePath(folders.next())));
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

unsigned int ApplyPackage(const QString& packagePath, int kind, const QString& programDir,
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

    QTemporaryDir staging(QDir(programDir).filePath(QStringLiteral(".update-XXXXXX")));
    if (!staging.isValid())
        return Refuse(packagePath, kFolderReadOnly);
    if (ZipHandle zip = OpenZipArchive(packagePath, staging.path())) {
        ZipEntryInfo count;
        GetZipEntry(zip, -1, count);
        entryCount = count.index;
        for (int i = 0; i < count.index; i++) {
            ZipEntryInfo entry;
            if (GetZipEntry(zip, i, entry) == kZipOk)
                UnzipEntry(zip, i, entry.name);
            entryIndex = i;
        }
        CloseZipArchive(zip);
        MoveIntoPlace(staging.path(), programDir);
    }
    QFile::remove(packagePath);
    return kApplied;
}

void RestartPrograms(const QString& programDir)
{
    // The client opens the users' databases: it waits until they have all been migrated.
    QProcess storemend;
    storemend.setProcessChannelMode(QProcess::ForwardedChannels);
    storemend.start(QDir(programDir).filePath(QStringLiteral("Storemend")), {});
    if (storemend.waitForStarted())
        storemend.waitForFinished(-1);
    StartProgram(QDir(programDir).filePath(QStringLiteral("ToviFaxC")), {});
}

} // namespace FreshenApply
