// Arbitrary bytes as what the update service sends Freshen after its request: the package's size
// (four bytes), its kind (one byte) and the package, read and applied as Freshen's window does
// (FreshenApply: the size taken or refused, the package received whole into a new file of the
// data folder, then checked against the publisher's key and applied to a program folder of its
// own). The first byte ahead of them chooses whether the package is the input's bytes as they
// stand (cut to the size; a package shorter than its size is a cut transfer, which Freshen never
// applies) or the input's bytes signed with the key pinned in the program folder, so that inputs
// reach the unpacking and the journal.
//
// The size is refused exactly when it is negative or over the limit; an unsigned package is
// refused for its signature and a signed installer as such; the package file is gone afterwards;
// nothing appears or changes outside the program folder, and the journal's own names are gone from
// it unless the outcome says what could not be put back. Any crash, leak or difference is a
// finding.
#include "FreshenApply.h"
#include "FuzzCheck.h"
#include "FuzzProcess.h"
#include "CUpdateJournal.h"
#include "UpdateSettings.h"
#include "UpdateSigner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <unistd.h>

namespace {

QString g_home;
UpdateSigner::KeyPair g_keys;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The packages of the data folder.
QStringList Packages()
{
    return QDir(g_home + QStringLiteral("/Data"))
        .entryList({QStringLiteral("*.zip"), QStringLiteral("*.exe")}, QDir::Files);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_home = StartFuzzProcess(argc, argv);
    g_keys = UpdateSigner::GenerateKeyPair();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const bool sign = data[0] & 1;
    const int kind = data[1];
    const QByteArray payload(reinterpret_cast<const char*>(data) + 6, qsizetype(size - 6));

    int32_t announced = 0;
    const unsigned int refusal = FreshenApply::ReadPackageSize(data + 2, announced);
    const int32_t expected =
        int32_t(uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 | uint32_t(data[5]) << 24);
    check(announced == expected);
    check(refusal == (expected < 0                                   ? unsigned(FreshenApply::kNegativeSize)
                      : expected > UpdateSettings::MaxPayloadSize() ? unsigned(FreshenApply::kTooLarge)
                                                                     : unsigned(FreshenApply::kApplied)));
    QByteArray package;
    if (sign) {
        package = payload + UpdateSigner::MakeTrailer(payload, g_keys.privateKey);
    } else {
        if (refusal != FreshenApply::kApplied || payload.size() < announced)
            return 0;
        package = payload.left(announced);
    }

    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("program"));
    const QString outside = root.filePath(QStringLiteral("outside/keep"));
    check(QDir().mkpath(programDir) && QDir().mkpath(root.filePath(QStringLiteral("outside"))));
    check(UpdateSigner::WriteKeyFile(UpdateSettings::PublicKeyPath(programDir), g_keys.publicKey, true));
    {
        QFile keep(outside);
        check(keep.open(QIODevice::WriteOnly) && keep.write("keep") == 4);
    }

    QString path;
    const int held = FreshenApply::NewPackage(kind, path);
    check(held >= 0);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(package) == package.size());
    }
    std::atomic<int> entry{0};
    std::atomic<int> entries{0};
    const FreshenApply::Outcome outcome = FreshenApply::ApplyPackage(path, kind, programDir, entry, entries);
    ::close(held);

    check(!QFile::exists(path) && Packages().isEmpty());
    check((outcome.id == FreshenApply::kApplied) == outcome.message.isEmpty());
    if (!sign)
        check(outcome.id == FreshenApply::kBadSignature);
    else if (kind == FreshenApply::kKindInstaller)
        check(outcome.id == FreshenApply::kInstallerRefused);
    const bool leftOver = outcome.id == FreshenApply::kNotRestored || outcome.id == FreshenApply::kEarlierNotRestored;
    QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        if (found == programDir || found == outside || found == QFileInfo(outside).path())
            continue;
        check(found.startsWith(programDir + QLatin1Char('/')));
        check(leftOver || !CUpdateJournal::IsOwnName(QDir(programDir).relativeFilePath(found)));
    }
    check(ReadAll(outside) == "keep");
    return 0;
}
