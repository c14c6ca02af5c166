/*
 * Writes the entries one after another with minizip, then, if a name held a NUL, reopens the
 * finished archive and puts the real names in. A failed step returns false and can leave a partly
 * written file behind.
 */
#include "TestZip.h"

#include <QFile>

#include <minizip/zip.h>

bool WriteTestZip(const QString& path, const std::vector<TestZipEntry>& entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // The writer takes C strings: a name with a NUL is written with '#' in its place and patched.
    std::vector<std::pair<QByteArray, QByteArray>> patches;
    for (const TestZipEntry& entry : entries) {
        QByteArray written = entry.name;
        if (written.contains('\0')) {
            written.replace('\0', '#');
            patches.emplace_back(written, entry.name);
        }
        zip_fileinfo info{};
        info.dosDate = entry.dosDate;
        info.external_fa = entry.externalAttributes;
        // The "made by" version has the host system in its high byte: Unix gives 3 << 8 | 20 =
        // 788. The extra field goes to the central header alone.
        const bool ok = zipOpenNewFileInZip4(zip, written.constData(), &info, nullptr, 0,
                                             entry.extra.isEmpty() ? nullptr : entry.extra.constData(), uInt(entry.extra.size()),
                                             nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                             Z_DEFAULT_STRATEGY, nullptr, 0, uLong(entry.hostSystem << 8 | 20),
                                             entry.utf8Name ? 0x800 : 0) == ZIP_OK
            && zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            zipClose(zip, nullptr);
            return false;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        return false;
    if (patches.empty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // A name stands in both the local and the central header, so every occurrence is replaced.
    // Both forms have the same length, so the offsets stored in the archive stay right.
    for (const auto& [written, real] : patches)
        bytes.replace(written, real);
    return file.seek(0) && file.write(bytes) == bytes.size();
}
