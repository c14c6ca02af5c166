/*
 * Turns a file on disk into a run of queued requests. CreatePackInf measures the file and cuts
 * that length into descriptors without data. SendFaxFile then fills them from an open CPartFile,
 * and queues the header and the parts only once every descriptor has its bytes. The vector owns
 * the descriptors and their buffers meanwhile, so each way out after a successful CreatePackInf
 * goes through FreePackInf.
 */
#include "CMFaxFile.h"

#include "CLinkwork.h"
#include "CPartFile.h"
#include "CWcsMbsConvert.h"
#include "CommonFiles.h"
#include "OpQueue.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t OP_FILE = 132;
constexpr uint8_t SUB_HEADER = 1;
constexpr uint8_t SUB_PART = 2;

} // namespace

bool CMFaxFile::SendFaxFile(const QString& path, unsigned char* hash, unsigned int group)
{
    if (path.isEmpty())
        return false;
    const QString ext = GetFileExt(GetFileName(path));
    std::vector<PackData_s*> parts;
    if (!CreatePackInf(path, parts))
        return false;
    const CWcsMbsConvert multibytePath(path);
    CPartFile file;
    // CPartFile is opened by a multibyte path, so a path that does not convert ends the upload
    // here.
    if (!multibytePath.IsConverted() || !multibytePath.GetMBuf() || !file.Open(multibytePath.GetMBuf(), FILE_OP_READ)) {
        FreePackInf(parts);
        return false;
    }
    // A file that changed its length since it was measured, or a part that cannot be read, would
    // leave a hole or a tail the server cannot tell from data.
    const long size = parts.empty() ? 0 : long(parts.back()->Offset) + parts.back()->Length;
    // The end of the last part is the length CreatePackInf measured: 5,000 bytes give a last part
    // at offset 4,096 with length 904. An empty file has no parts and counts as 0.
    bool whole = file.GetFileSize() == static_cast<unsigned long>(size);
    for (PackData_s* part : parts) {
        if (!whole)
            break;
        part->Data = file.ReadPacket(part->Offset, part->Length);
        whole = part->Data != nullptr;
    }
    if (!whole) {
        FreePackInf(parts);
        return false;
    }
    if (hash)
        std::memcpy(hash, file.m_Hash, 17);

    CSafeMemFile header(512);
    header.WriteUInt8(SUB_HEADER);
    header.WriteHash16(file.m_Hash);
    header.WriteUInt32(static_cast<unsigned int>(file.GetFileSize()));
    header.WriteString(ext);
    QueueRequest(OP_FILE, header, group);

    for (size_t i = 0; i < parts.size(); ++i) {
        const PackData_s* part = parts[i];
        CSafeMemFile body(static_cast<unsigned int>(part->Length) + 32);
        body.WriteUInt8(SUB_PART);
        body.WriteHash16(file.m_Hash);
        // Only the last part carries '1'. An empty file has no last part: its header goes out
        // alone.
        body.WriteUInt8(i + 1 == parts.size() ? '1' : '0');
        body.WriteUInt32(static_cast<unsigned int>(part->Offset));
        body.Write(part->Data, static_cast<unsigned int>(part->Length));
        QueueRequest(OP_FILE, body, group);
        QueueRequest(CLinkwork::OP_KEEPALIVE, group);
    }
    FreePackInf(parts);
    return true;
}

bool CMFaxFile::CreatePackInf(const QString& path, std::vector<PackData_s*>& parts)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A size the wire's 32-bit fields cannot carry is not sent at all.
    const qint64 size = file.size();
    if (size > 0x7FFFFFFF)
        return false;
    // Rounded up, so that a remainder gets its own part: 5,000 / 2,048 is 2 with 904 left over,
    // hence 3 parts. The size limit above keeps every offset within an int.
    const int count = static_cast<int>(size / PART_SIZE + (size % PART_SIZE ? 1 : 0));
    for (int i = 0; i < count; ++i) {
        const int offset = i * PART_SIZE;
        auto* part = new (std::nothrow) PackData_s{nullptr, offset, static_cast<int>(std::min<qint64>(PART_SIZE, size - offset))};
        if (!part) {
            // The vector is emptied here, so a caller that gets false has nothing to free.
            FreePackInf(parts);
            return false;
        }
        parts.push_back(part);
    }
    return true;
}

void CMFaxFile::FreePackInf(std::vector<PackData_s*>& parts)
{
    for (PackData_s* part : parts) {
        // Data is still null in parts that were never read; delete[] accepts that, so a
        // half-filled vector can be freed too.
        if (part)
            delete[] part->Data;
        delete part;
    }
    parts.clear();
}
