// Arbitrary bytes as the reserve file uploads.kept, as the log-on finds it beside the user's
// database (CUploadReserve::Read). The first byte steers: bits 0 and 1 seal slot 0 and slot 1 with
// their checksum, so that arbitrary copies get past it and their uploads are read; bit 2 takes the
// owner the file asks for from slot 0 (the user and database it names), else from slot 1. The rest
// is the file. A file of 8,192 bytes has slots of 4,096 (the layout of a larger slot).
//
// What is read is never more than a slot of any layout holds; written back it is read back as it
// was, every field of every upload (an upload with text the file could not write back as it
// stands is not read at all), and more than a slot's capacity (a copy of a layout before) are
// refused whole, the file left as it was; another user or another database reads nothing from it;
// the file keeps its size. Any read outside a buffer, leak, crash or difference is a
// finding.
#include "CUploadReserve.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "FuzzProcess.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include <zlib.h>

namespace {

QString g_path;

// The slots of a file of size bytes: half of it in whole SLOT_SIZE blocks, as the file is opened.
int SlotSizeOf(qsizetype size)
{
    return std::max(CUploadReserve::SLOT_SIZE, int(size / CUploadReserve::FILE_SIZE) * CUploadReserve::SLOT_SIZE);
}

void Seal(QByteArray& file, int slot, int slotSize)
{
    const int at = slot * slotSize;
    if (file.size() < at + slotSize)
        file.append(QByteArray(at + slotSize - int(file.size()), '\0'));
    const int body = slotSize - 4;
    const uint32_t sum = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(file.constData() + at), uInt(body)));
    qToLittleEndian<uint32_t>(sum, file.data() + at + body);
}

// A column the change may set: whether it does, and its value then.
template <class T>
std::pair<bool, T> Given(const FaxRecChange& change, T Record_s::*member)
{
    return {change.Sets(member), change.Sets(member) ? change.Values().*member : T()};
}

// Every field an upload of the file has, to compare what was read with what was read again.
using Key = std::tuple<int, bool, bool, std::pair<bool, int>, std::pair<bool, int>, int, int, std::pair<bool, QString>,
                       std::pair<bool, QString>, std::pair<bool, QString>, std::pair<bool, QString>,
                       std::pair<bool, QString>, bool, QString, QString>;

Key KeyOf(const CUploadReserve::Upload& upload)
{
    const FaxRecChange& change = upload.change;
    return Key(upload.recId, upload.deleted, upload.inFlight, Given(change, &Record_s::FaxID),
               Given(change, &Record_s::FolderID), change.ClearedBits(), change.SetBits(),
               Given(change, &Record_s::Status), Given(change, &Record_s::SentTime), Given(change, &Record_s::SendTime),
               Given(change, &Record_s::TargetNum), Given(change, &Record_s::CCNum), upload.failureCopy,
               upload.failureCopy ? upload.copyTargets : QString(), upload.failureCopy ? upload.copyCopies : QString());
}

std::vector<Key> KeysOf(const std::vector<CUploadReserve::Upload>& uploads)
{
    std::vector<Key> keys;
    for (const CUploadReserve::Upload& upload : uploads)
        keys.push_back(KeyOf(upload));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The most uploads a copy holds: a copy of the layout before, of 24-byte entries, holds more than
// the current layout writes.
constexpr int kMostHeld = (CUploadReserve::SLOT_SIZE - 4 - CUploadReserve::HEADER_SIZE) / 24;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_path = StartFuzzProcess(argc, argv) + QStringLiteral("/uploads.kept");
    // A file of another owner is reported on the log: not for every input here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 2 * CUploadReserve::FILE_SIZE)
        return 0;
    const uint8_t steer = data[0];
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int slotSize = SlotSizeOf(file.size());
    for (int slot = 0; slot < 2; ++slot)
        if (steer & (1 << slot))
            Seal(file, slot, slotSize);
    WriteFuzzFile(g_path, file);
    const int ownerAt = (steer & 4) ? 0 : slotSize;
    QByteArray named = file.mid(ownerAt, CUploadReserve::HEADER_SIZE);
    named.append(QByteArray(CUploadReserve::HEADER_SIZE - int(named.size()), '\0'));
    CUploadReserve::Owner owner;
    owner.userId = int(qFromLittleEndian<uint32_t>(named.constData() + 8));
    owner.databaseId = named.mid(12, 16);

    CUploadReserve reserve;
    check(reserve.Open(g_path));
    const std::vector<CUploadReserve::Upload> uploads = reserve.Read(owner);
    check(int(uploads.size()) <= kMostHeld);
    check(QFile(g_path).size() >= CUploadReserve::FILE_SIZE);
    check(reserve.SlotSize() == slotSize);

    if (int(uploads.size()) > CUploadReserve::CapacityOf(slotSize)) {
        // More than the current layout holds: refused whole, the copy before stays.
        QFile before(g_path);
        check(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        check(!reserve.Write(owner, uploads));
        QFile after(g_path);
        check(after.open(QIODevice::ReadOnly));
        check(after.readAll() == bytes);
        check(CUploadReserve::Encode(9, owner, uploads, slotSize).isEmpty());
        reserve.Close();
        return 0;
    }
    // Written back and read again: the same uploads, for that owner only.
    check(reserve.Write(owner, uploads));
    const std::vector<CUploadReserve::Upload> again = reserve.Read(owner);
    check(KeysOf(again) == KeysOf(uploads));
    CUploadReserve::Owner other = owner;
    other.userId = int(uint32_t(owner.userId) + 1u);
    check(reserve.Read(other).empty());
    other = owner;
    other.databaseId[0] = char(owner.databaseId[0] ^ 1);
    check(reserve.Read(other).empty());
    // The written copy in its slot reads as its bytes say.
    uint32_t sequence = 0;
    CUploadReserve::Owner decodedOwner;
    std::vector<CUploadReserve::Upload> decoded;
    check(CUploadReserve::Decode(CUploadReserve::Encode(9, owner, uploads, slotSize), sequence, decodedOwner, decoded));
    check(sequence == 9 && decodedOwner.userId == owner.userId && decodedOwner.databaseId == owner.databaseId);
    check(KeysOf(decoded) == KeysOf(uploads));
    reserve.Close();
    check(QFile(g_path).size() == std::max<qint64>(CUploadReserve::FILE_SIZE, file.size()));
    return 0;
}
