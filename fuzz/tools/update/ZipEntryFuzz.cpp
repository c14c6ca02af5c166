// Arbitrary bytes as an update archive: every entry is read and unpacked under its own name into
// a root two levels down; nothing may appear beside the root, and every written name must pass
// the name check.
#include "ZipUnpack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("a/b/root"));
    QDir().mkpath(root);
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ZipHandle zip = OpenZipArchive(archive, root);
    if (!zip)
        return 0;
    ZipEntryInfo count;
    GetZipEntry(zip, -1, count);
    for (int i = 0; i < count.index && i < 64; i++) {
        ZipEntryInfo entry;
        if (GetZipEntry(zip, i, entry) != kZipOk)
            continue;
        const unsigned int result = UnzipEntry(zip, i, entry.name);
        if (result == kZipOk && (!IsSafeEntryName(entry.name) || entry.nameHasNul || entry.symbolicLink))
            std::abort();
    }
    CloseZipArchive(zip);
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const bool allowed = path == archive || path == dir.filePath(QStringLiteral("a")) || path == dir.filePath(QStringLiteral("a/b"))
            || path == root || path.startsWith(root + QLatin1Char('/'));
        if (!allowed || it.fileInfo().isSymLink())
            std::abort();
    }
    return 0;
}
