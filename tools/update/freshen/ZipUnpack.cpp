/*
 * Reads a zip archive through minizip and writes its entries below one root folder. OpenZipArchive
 * makes the handle, GetZipEntry moves minizip to an entry and decodes its header, and UnzipEntry
 * builds on that result to refuse or write the entry. The handle carries minizip's position and
 * the last decoded entry from call to call without a lock, so two threads must not use one handle
 * at once. CloseZipArchive ends the handle's life.
 */
#include "ZipUnpack.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>

#include <vector>

struct ZipArchive {
    unzFile zip = nullptr;
    QString root;
    int count = 0;
    int current = -1; // the entry minizip stands on
    // The last entry decoded without error, so that UnzipEntry right after GetZipEntry does not
    // read the header again.
    ZipEntryInfo cached;
    bool hasCache = false;
};

namespace {

constexpr int kBlock = 16384;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixSymbolicLink = 0120000;
constexpr uint16_t kExtendedTimestampTag = 0x5455; // "UT"

// The date is in the high 16 bits (7 bits of years since 1980, 4 of month, 5 of day), the time in
// the low 16 (5 of hour, 6 of minute, 5 of seconds halved). 0x5A2163C5 splits into 0x5A21,
// 2025-01-01, and 0x63C5, 12:30:10.
QDateTime FromDosTime(unsigned long dosDate)
{
    const int day = int(dosDate >> 16);
    const int time = int(dosDate & 0xFFFF);
    const QDate date(1980 + ((day >> 9) & 0x7F), (day >> 5) & 0x0F, day & 0x1F);
    const QTime clock((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    // The stored wall time, taken as it stands.
    return QDateTime(date, clock, Qt::UTC);
}

// The Info-ZIP extended timestamp, when the extra field has one; false for a field that runs
// past its end.
bool ReadExtendedTimes(const std::vector<char>& extra, ZipEntryInfo& info)
{
    size_t pos = 0;
    // Each field is a two-byte tag and a two-byte size, both little-endian, then that many bytes.
    // One to three bytes left over at the end are no field and are ignored.
    while (pos + 4 <= extra.size()) {
        const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(extra[i])); };
        const uint16_t tag = uint16_t(byte(pos) | byte(pos + 1) << 8);
        const size_t size = byte(pos + 2) | byte(pos + 3) << 8;
        pos += 4;
        if (pos + size > extra.size())
            return false;
        if (tag == kExtendedTimestampTag && size >= 1) {
            const uint32_t flags = byte(pos);
            size_t at = pos + 1;
            // The order is that of the flag bits, and the times lie packed: with flags 5 the first
            // four bytes are the last write and the next four the creation.
            QDateTime* targets[3] = {&info.lastWrite, &info.lastAccess, &info.creation};
            for (int bit = 0; bit < 3; bit++) {
                if (!(flags & (1u << bit)))
                    continue;
                if (at + 4 > pos + size)
                    break; // the central header may carry the first time only
                const uint32_t seconds = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
                *targets[bit] = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
                at += 4;
            }
        }
        pos += size;
    }
    return true;
}

unsigned int AttributesOf(uint32_t external)
{
    unsigned int attributes = kZipAttrNormal;
    // Bit 30 is the directory bit of the Unix mode in the high half (mode 040755 is stored as
    // 0x41ED0000), bit 4 the DOS folder bit; either one makes a folder.
    if (external & (1u << 30 | 1u << 4))
        attributes |= kZipAttrFolder;
    if (external & (1u << 5))
        attributes |= kZipAttrArchive;
    if (external & (1u << 1))
        attributes |= kZipAttrHidden;
    if (external & (1u << 2))
        attributes |= kZipAttrSystem;
    return attributes;
}

bool GoTo(ZipArchive& archive, int index)
{
    // minizip only steps forward, so going back means starting over: from entry 5 to entry 3 is a
    // rewind and three steps, while reading in rising order costs one step an entry. Whatever else
    // moves minizip must keep current in step.
    if (index < archive.current || archive.current < 0) {
        if (unzGoToFirstFile(archive.zip) != UNZ_OK)
            return false;
        archive.current = 0;
    }
    while (archive.current < index) {
        if (unzGoToNextFile(archive.zip) != UNZ_OK)
            return false;
        archive.current++;
    }
    return true;
}

// Creates each folder of a relative path below the root, one level at a time; never through an
// existing symbolic link.
bool MakeFolders(const QString& root, const QString& relative)
{
    QString path = root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // Asked before isDir, which follows a link and would take a link to a folder for a folder.
        // The root itself is not looked at and must exist, since mkdir makes a single level.
        if (info.isSymLink())
            return false;
        if (info.isDir())
            continue;
        if (info.exists() || !QDir().mkdir(path))
            return false;
    }
    return true;
}

} // namespace

bool IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() > 1 && name.at(1) == QLatin1Char(':'))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    QString slashed = name;
    // Both separators count, so "a\..\b" is refused like "a/../b". Only a whole component of two
    // dots is refused: "a..b" passes.
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

ZipHandle OpenZipArchive(const QString& archivePath, const QString& root)
{
    unzFile zip = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!zip)
        return nullptr;
    unz_global_info64 global{};
    // The count has to fit the int that indexes the entries.
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry > 0x7FFFFFFF) {
        unzClose(zip);
        return nullptr;
    }
    auto* archive = new ZipArchive;
    archive->zip = zip;
    // Made absolute once, so a later change of the working directory does not move the output.
    archive->root = QDir(root).absolutePath();
    archive->count = int(global.number_entry);
    return archive;
}

// info is written only when the result is kZipOk; after a failure it still holds what the caller
// had in it.
unsigned int GetZipEntry(ZipHandle handle, int index, ZipEntryInfo& info)
{
    if (!handle)
        return kZipBadArgument;
    if (!handle->zip)
        return kZipNotOpen;
    if (index < -1 || index >= handle->count)
        return kZipBadArgument;
    if (index == -1) {
        info = ZipEntryInfo();
        info.index = handle->count;
        return kZipOk;
    }
    if (handle->hasCache && handle->cached.index == index) {
        info = handle->cached;
        return kZipOk;
    }
    if (!GoTo(*handle, index))
        return kZipBadHeader;
    unz_file_info64 raw{};
    // Asked twice: this call gives the lengths of the name and the extra field, the next one fills
    // buffers of those lengths.
    if (unzGetCurrentFileInfo64(handle->zip, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipBadHeader;
    std::vector<char> name(raw.size_filename + 1, '\0');
    std::vector<char> extra(raw.size_file_extra);
    if (unzGetCurrentFileInfo64(handle->zip, &raw, name.data(), uLong(name.size()), extra.empty() ? nullptr : extra.data(),
                                uLong(extra.size()), nullptr, 0) != UNZ_OK)
        return kZipBadHeader;
    ZipEntryInfo entry;
    entry.index = index;
    const size_t nameSize = raw.size_filename;
    // The text up to the first NUL is shorter than the stored length when a NUL lies inside:
    // "a.exe", a NUL and ".txt" are 10 bytes but measure 5.
    entry.nameHasNul = std::char_traits<char>::length(name.data()) != nameSize;
    // Bit 11 of the flags marks a UTF-8 name; other names are in the system's code page.
    const unsigned int codePage = (raw.flag & 0x800) ? CodePage::kUtf8 : CodePage::systemAnsiCodePage();
    if (!CodePage::toWide(name.data(), nameSize, codePage, entry.name))
        entry.name.clear();
    entry.externalAttributes = uint32_t(raw.external_fa);
    entry.attributes = AttributesOf(entry.externalAttributes);
    const uint32_t mode = entry.externalAttributes >> 16;
    entry.symbolicLink = (mode & kUnixTypeMask) == kUnixSymbolicLink;
    entry.executable = (mode & 0100) != 0;
    // The DOS time stands in for all three times; those the extended timestamp carries then
    // replace it.
    entry.lastWrite = FromDosTime(raw.dosDate);
    entry.lastAccess = entry.lastWrite;
    entry.creation = entry.lastWrite;
    if (!ReadExtendedTimes(extra, entry))
        return kZipBadExtra;
    entry.compressedSize = uint32_t(raw.compressed_size);
    entry.uncompressedSize = uint32_t(raw.uncompressed_size);
    handle->cached = entry;
    handle->hasCache = true;
    info = entry;
    return kZipOk;
}

unsigned int UnzipEntry(ZipHandle handle, int index, const QString& name)
{
    // GetZipEntry accepts -1 as the question for the count, but there is no such entry to write.
    if (index < 0)
        return kZipBadArgument;
    ZipEntryInfo info;
    const unsigned int found = GetZipEntry(handle, index, info);
    if (found != kZipOk)
        return found;
    // name is the caller's and may differ from the stored name, so it is checked here, whereas the
    // NUL and the link are properties of the stored entry.
    if (info.nameHasNul || info.symbolicLink || !IsSafeEntryName(name))
        return kZipNameRefused;
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool folder = (info.attributes & kZipAttrFolder) || relative.endsWith(QLatin1Char('/'));
    if (folder)
        return MakeFolders(handle->root, relative) ? kZipOk : kZipCannotCreate;
    const int slash = int(relative.lastIndexOf(QLatin1Char('/')));
    if (slash > 0 && !MakeFolders(handle->root, relative.left(slash)))
        return kZipCannotCreate;
    const QString path = handle->root + QLatin1Char('/') + relative;
    // Opening for writing would follow a link and truncate the file it points to.
    if (QFileInfo(path).isSymLink())
        return kZipCannotCreate;
    // Needed even after GetZipEntry: an answer from the cache leaves minizip where it stood, which
    // is another entry if a later one was reached but could not be decoded.
    if (!GoTo(*handle, index) || unzOpenCurrentFile(handle->zip) != UNZ_OK)
        return kZipReadWrite;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(handle->zip);
        return kZipCannotCreate;
    }
    std::vector<char> block(kBlock);
    bool ok = true;
    for (;;) {
        const int read = unzReadCurrentFile(handle->zip, block.data(), unsigned(block.size()));
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        if (file.write(block.data(), read) != read) {
            ok = false;
            break;
        }
    }
    // The check of the entry's CRC happens here.
    if (unzCloseCurrentFile(handle->zip) != UNZ_OK)
        ok = false;
    // QFile buffers what it is given, so a full disk may show only at the flush. The flush stands
    // first so that it runs even after an earlier failure.
    ok = file.flush() && ok;
    file.close();
    if (!ok)
        return kZipReadWrite;
    // Later updates replace the file, so its owner may always write it.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Execution for the owner in the archive becomes execution for everyone; no other bit of the
    // stored mode is carried over.
    if (info.executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    file.setPermissions(permissions);
    // The times are set last, as writing the content would change them, and ReadWrite opens
    // without truncating. A file whose times cannot be set still counts as unpacked.
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(info.lastWrite, QFileDevice::FileModificationTime);
        file.setFileTime(info.lastAccess, QFileDevice::FileAccessTime);
        file.close();
    }
    return kZipOk;
}

unsigned int CloseZipArchive(ZipHandle handle)
{
    if (!handle)
        return kZipBadArgument;
    if (handle->zip)
        unzClose(handle->zip);
    delete handle;
    return kZipOk;
}
