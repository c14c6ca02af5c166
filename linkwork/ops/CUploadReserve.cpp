#include "CUploadReserve.h"

#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// A copy in a slot of SLOT_SIZE bytes, and one in a larger slot (the same fields, its check in the
// slot's own last four bytes): a build that knows only the first never takes the second.
constexpr char kMagic[4] = {'T', 'F', 'U', '4'};
constexpr char kMagicLarge[4] = {'T', 'F', 'U', '5'};
// The layouts before, read as written: uploads of 88 bytes, without numbers ("TFU3"), and of 24
// bytes, without times, never in flight ("TFU2").
constexpr char kMagic3[4] = {'T', 'F', 'U', '3'};
constexpr int kEntrySize3 = 88;
constexpr char kMagic2[4] = {'T', 'F', 'U', '2'};
constexpr int kEntrySize2 = 24;
// Where the check of a copy of slotSize bytes is, after its room for uploads.
constexpr int CheckOffset(int slotSize)
{
    return slotSize - 4;
}

enum : uint16_t {
    kDeleted = 1,
    kFaxIdGiven = 2,
    kFolderGiven = 4,
    kStatusGiven = 8,
    kSentTimeGiven = 16,
    kSendTimeGiven = 32,
    kInFlight = 64,
    kTargetsGiven = 128,
    kCopiesGiven = 256,
    kFailureCopy = 512,
};

// The texts of an upload after its fixed part, in this order.
std::vector<QByteArray> TextsOf(const CUploadReserve::Upload& upload)
{
    const Record_s& values = upload.change.Values();
    return {upload.change.Sets(&Record_s::TargetNum) ? values.TargetNum.toUtf8() : QByteArray(),
            upload.change.Sets(&Record_s::CCNum) ? values.CCNum.toUtf8() : QByteArray(),
            upload.failureCopy ? upload.copyTargets.toUtf8() : QByteArray(),
            upload.failureCopy ? upload.copyCopies.toUtf8() : QByteArray()};
}

// Text read from the file as it would be written back: false for bytes that are no UTF-8 (or hold
// a zero), which would come back other than they were.
bool ReadText(const char* bytes, int size, QString& text)
{
    const QByteArray raw(bytes, size);
    text = QString::fromUtf8(raw);
    return !raw.contains('\0') && text.toUtf8() == raw;
}

uint32_t Checksum(const QByteArray& slot)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(slot.constData()), uInt(CheckOffset(int(slot.size())))));
}

// The slots of a file of fileSize bytes: half of it, in whole SLOT_SIZE blocks, at least one and
// at most MOST_SLOT_SIZE (what lies beyond in a file made so by hand is not read).
int SlotSizeOf(off_t fileSize)
{
    const off_t blocks = std::clamp<off_t>(fileSize / CUploadReserve::FILE_SIZE, 1,
                                           CUploadReserve::MOST_SLOT_SIZE / CUploadReserve::SLOT_SIZE);
    return int(blocks) * CUploadReserve::SLOT_SIZE;
}

// The bytes of an upload in a copy: its fixed part, and its texts each after its length.
int EntrySize(const std::vector<QByteArray>& texts)
{
    int size = CUploadReserve::ENTRY_SIZE;
    for (const QByteArray& text : texts)
        size += 2 + int(text.size());
    return size;
}

// A state the entry can hold: two ASCII characters.
bool FitsStatus(const QString& status)
{
    return status.size() == 2 && status[0].unicode() < 0x80 && status[1].unicode() < 0x80;
}

// A time the entry can hold; one that does not fit is not named (said in the log).
bool PutTime(char* field, const Record_s& values, QString Record_s::*member, const char* name)
{
    const QByteArray text = (values.*member).toUtf8();
    if (text.size() > CUploadReserve::TIME_SIZE) {
        qWarning("A %s of %lld bytes does not fit the reserve file: not named", name, static_cast<long long>(text.size()));
        return false;
    }
    std::memcpy(field, text.constData(), size_t(text.size()));
    return true;
}

// Whether the file is written in place: marked so where the filesystem copies on write (btrfs).
bool WrittenInPlace(int fd)
{
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_NOCOW_FL) != 0;
}

// Where the filesystem copies on write, an overwrite needs new blocks, which a full disk has not:
// the file is to be written in place. Whether the filesystem takes the mark (one without it
// refuses it); it keeps it only for a file still empty.
bool AskInPlace(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    flags |= FS_NOCOW_FL;
    return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
}

// A new file of size bytes, all its blocks given, holding bytes at its start, takes the name path
// once it is whole and flushed: a crash in between leaves the file before it as it was. Marked to
// be written in place where the filesystem takes the mark; inPlace, it must take it. Its file
// descriptor, or -1 with the system's error in error (nothing changed then).
int MadeAgain(const QString& path, off_t size, const QByteArray& bytes, bool inPlace, int& error)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".new"));
    const int copy = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (copy < 0) {
        error = errno;
        return -1;
    }
    const bool marked = AskInPlace(copy) && WrittenInPlace(copy);
    error = inPlace && !marked ? EOPNOTSUPP : ::posix_fallocate(copy, 0, size);
    errno = 0;
    if (error == 0 && (::pwrite(copy, bytes.constData(), size_t(bytes.size()), 0) != ssize_t(bytes.size())
                       || ::fdatasync(copy) != 0 || ::rename(name.constData(), QFile::encodeName(path).constData()) != 0))
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        ::close(copy);
        ::unlink(name.constData());
        return -1;
    }
    return copy;
}

// A file an earlier run filled without the mark, on a filesystem that takes it, made again with it:
// its bytes copied into a new marked file, which takes its name. The file descriptor of the file
// to use: the new one, or fd as it was when the copy could not be made (no room), which leaves the
// file as it was.
int MadeAgainInPlace(const QString& path, int fd, off_t size)
{
    QByteArray bytes(int(size), '\0');
    const ssize_t read = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    if (read < 0)
        return fd;
    bytes.truncate(int(read));
    int error = 0;
    const int copy = MadeAgain(path, size, bytes, true, error);
    if (copy < 0)
        return fd;
    ::close(fd);
    return copy;
}

// A time field, as far as its zero padding: false when it is no text that would be written back
// as it stands.
bool TimeAt(const char* field, QString& time)
{
    const int size = int(qstrnlen(field, CUploadReserve::TIME_SIZE));
    return ReadText(field, size, time) && std::all_of(field + size, field + CUploadReserve::TIME_SIZE, [](char c) { return c == 0; });
}

} // namespace

CUploadReserve::~CUploadReserve()
{
    Close();
}

QString CUploadReserve::PathFor(const QString& databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/uploads.kept");
}

bool CUploadReserve::Open(const QString& path)
{
    Close();
    m_path = path;
    m_error.clear();
    m_errorNumber = 0;
    int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errorNumber = errno;
        m_error = SystemReason(m_errorNumber);
        return false;
    }
    // The room an earlier run reserved stays: the slots are half of the file.
    struct stat info;
    m_slotSize = SlotSizeOf(::fstat(fd, &info) == 0 ? info.st_size : 0);
    const off_t size = off_t(2) * m_slotSize;
    // A new file takes the mark as it is; one an earlier run filled is copied only where the
    // filesystem takes the mark and the file lacks it.
    if (!WrittenInPlace(fd) && AskInPlace(fd) && !WrittenInPlace(fd))
        fd = MadeAgainInPlace(path, fd, size);
    // Blocks given now are the ones every later write goes into; a file that has them already
    // (an earlier run's) needs nothing new.
    const int allocated = ::posix_fallocate(fd, 0, size);
    if (allocated != 0) {
        m_errorNumber = allocated;
        m_error = SystemReason(allocated);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CUploadReserve::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int CUploadReserve::Newest(uint32_t& sequence, Owner& owner, std::vector<Upload>& uploads) const
{
    int newest = -1;
    for (int slot = 0; slot < 2; ++slot) {
        QByteArray bytes(m_slotSize, '\0');
        uint32_t seq = 0;
        Owner named;
        std::vector<Upload> listed;
        if (::pread(m_fd, bytes.data(), size_t(m_slotSize), off_t(slot) * m_slotSize) != m_slotSize
            || !Decode(bytes, seq, named, listed))
            continue;
        // Later than: ahead by less than half the range, so that the count may wrap.
        if (newest < 0 || int32_t(seq - sequence) > 0) {
            newest = slot;
            sequence = seq;
            owner = named;
            uploads = std::move(listed);
        }
    }
    return newest;
}

std::vector<CUploadReserve::Upload> CUploadReserve::Read(const Owner& owner) const
{
    if (m_fd < 0)
        return {};
    uint32_t sequence = 0;
    Owner named;
    std::vector<Upload> uploads;
    if (Newest(sequence, named, uploads) < 0)
        return {};
    if (named.userId != owner.userId || named.databaseId != owner.databaseId) {
        if (!uploads.empty())
            qWarning("%s names %zu uploads of another user or database (user %d): not taken", qUtf8Printable(m_path),
                     uploads.size(), named.userId);
        return {};
    }
    return uploads;
}

bool CUploadReserve::Write(const Owner& owner, const std::vector<Upload>& uploads)
{
    m_errorNumber = 0;
    if (m_fd < 0) {
        m_error = QStringLiteral("not open");
        return false;
    }
    uint32_t sequence = 0;
    Owner named;
    std::vector<Upload> listed;
    const int newest = Newest(sequence, named, listed);
    // The newest whole copy stays as it is until this one is whole beside it.
    const int slot = newest == 0 ? 1 : 0;
    const QByteArray bytes = Encode(newest < 0 ? 1 : sequence + 1, owner, uploads, m_slotSize);
    if (bytes.isEmpty()) {
        const int capacity = CapacityOf(m_slotSize);
        m_error = int(uploads.size()) > capacity
            ? QStringLiteral("%1 uploads to name, room for %2").arg(uploads.size()).arg(capacity)
            : QStringLiteral("the numbers of %1 uploads do not fit").arg(uploads.size());
        return false;
    }
    const ssize_t written = ::pwrite(m_fd, bytes.constData(), size_t(m_slotSize), off_t(slot) * m_slotSize);
    if (written != m_slotSize || ::fdatasync(m_fd) != 0) {
        m_errorNumber = written < 0 || written == m_slotSize ? errno : 0;
        m_error = m_errorNumber != 0 ? SystemReason(m_errorNumber) : QStringLiteral("written in part");
        return false;
    }
    return true;
}

bool CUploadReserve::Reserve(int64_t entryBytes)
{
    m_errorNumber = 0;
    if (m_fd < 0) {
        m_error = QStringLiteral("not open");
        return false;
    }
    const int64_t wanted = int64_t(HEADER_SIZE) + entryBytes + 4;
    if (wanted <= m_slotSize)
        return true;
    if (wanted > MOST_SLOT_SIZE) {
        m_error = QStringLiteral("%1 bytes to reserve, room for %2 at most").arg(wanted).arg(MOST_SLOT_SIZE);
        return false;
    }
    const int slotSize = int((wanted + SLOT_SIZE - 1) / SLOT_SIZE * SLOT_SIZE);
    // The newest copy moves into the first slot of the larger file as it is, under the next
    // sequence number; the old file stays whole until the new one takes its name.
    uint32_t sequence = 0;
    Owner named;
    std::vector<Upload> listed;
    const int newest = Newest(sequence, named, listed);
    const QByteArray copy = newest < 0 ? QByteArray() : Encode(sequence + 1, named, listed, slotSize);
    const int fd = MadeAgain(m_path, off_t(2) * slotSize, copy, WrittenInPlace(m_fd), m_errorNumber);
    if (fd < 0) {
        m_error = SystemReason(m_errorNumber);
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    m_slotSize = slotSize;
    return true;
}

int CUploadReserve::RoomFor(const Record_s& fax)
{
    // Each of the four texts of its end (the numbers reached, and those of its failure copy) is a
    // part of the fax's own numbers.
    const int numbers = int(fax.TargetNum.toUtf8().size() + fax.CCNum.toUtf8().size());
    return ENTRY_SIZE + 8 + 2 * numbers;
}

int CUploadReserve::SizeOf(const Upload& upload)
{
    return EntrySize(TextsOf(upload));
}

int CUploadReserve::CapacityOf(int slotSize)
{
    return (CheckOffset(slotSize) - HEADER_SIZE) / (ENTRY_SIZE + 8);
}

bool CUploadReserve::WantsRoom() const
{
    return m_errorNumber == ENOSPC || m_errorNumber == EDQUOT;
}

QByteArray CUploadReserve::Encode(uint32_t sequence, const Owner& owner, const std::vector<Upload>& uploads, int slotSize)
{
    if (slotSize < SLOT_SIZE || slotSize % SLOT_SIZE != 0 || int(uploads.size()) > CapacityOf(slotSize))
        return QByteArray();
    const int checkOffset = CheckOffset(slotSize);
    QByteArray slot(slotSize, '\0');
    char* bytes = slot.data();
    std::memcpy(bytes, slotSize == SLOT_SIZE ? kMagic : kMagicLarge, 4);
    qToLittleEndian<uint32_t>(sequence, bytes + 4);
    qToLittleEndian<uint32_t>(uint32_t(owner.userId), bytes + 8);
    std::memcpy(bytes + 12, owner.databaseId.leftJustified(16, '\0', true).constData(), 16);
    std::vector<Upload> sorted = uploads;
    std::sort(sorted.begin(), sorted.end(), [](const Upload& a, const Upload& b) { return a.recId < b.recId; });
    const int count = int(sorted.size());
    qToLittleEndian<uint32_t>(uint32_t(count), bytes + 28);
    int at = HEADER_SIZE;
    for (int i = 0; i < count; ++i) {
        const Upload& upload = sorted[size_t(i)];
        const Record_s& values = upload.change.Values();
        const std::vector<QByteArray> texts = TextsOf(upload);
        const int size = EntrySize(texts);
        // Numbers beyond the room (or beyond a length field) are refused whole: none is cut.
        if (at + size > checkOffset || std::any_of(texts.begin(), texts.end(), [](const QByteArray& text) { return text.size() > 0xffff; }))
            return QByteArray();
        char* entry = bytes + at;
        uint16_t flags = (upload.deleted ? kDeleted : 0) | (upload.inFlight ? kInFlight : 0);
        qToLittleEndian<uint32_t>(uint32_t(upload.recId), entry);
        if (upload.change.Sets(&Record_s::FaxID)) {
            flags |= kFaxIdGiven;
            qToLittleEndian<uint32_t>(uint32_t(values.FaxID), entry + 4);
        }
        if (upload.change.Sets(&Record_s::FolderID)) {
            flags |= kFolderGiven;
            qToLittleEndian<uint32_t>(uint32_t(values.FolderID), entry + 8);
        }
        qToLittleEndian<uint32_t>(uint32_t(upload.change.ClearedBits()), entry + 12);
        qToLittleEndian<uint32_t>(uint32_t(upload.change.SetBits()), entry + 16);
        if (upload.change.Sets(&Record_s::Status) && FitsStatus(values.Status)) {
            flags |= kStatusGiven;
            entry[20] = char(values.Status[0].unicode());
            entry[21] = char(values.Status[1].unicode());
        }
        if (upload.change.Sets(&Record_s::SentTime) && PutTime(entry + 24, values, &Record_s::SentTime, "SentTime"))
            flags |= kSentTimeGiven;
        if (upload.change.Sets(&Record_s::SendTime)
            && PutTime(entry + 24 + TIME_SIZE, values, &Record_s::SendTime, "SendTime"))
            flags |= kSendTimeGiven;
        if (upload.change.Sets(&Record_s::TargetNum))
            flags |= kTargetsGiven;
        if (upload.change.Sets(&Record_s::CCNum))
            flags |= kCopiesGiven;
        if (upload.failureCopy)
            flags |= kFailureCopy;
        qToLittleEndian<uint16_t>(flags, entry + 22);
        int textAt = ENTRY_SIZE;
        for (const QByteArray& text : texts) {
            qToLittleEndian<uint16_t>(uint16_t(text.size()), entry + textAt);
            std::memcpy(entry + textAt + 2, text.constData(), size_t(text.size()));
            textAt += 2 + int(text.size());
        }
        at += size;
    }
    qToLittleEndian<uint32_t>(Checksum(slot), bytes + checkOffset);
    return slot;
}

bool CUploadReserve::Decode(const QByteArray& slot, uint32_t& sequence, Owner& owner, std::vector<Upload>& uploads)
{
    uploads.clear();
    const int slotSize = int(slot.size());
    if (slotSize < SLOT_SIZE || slotSize % SLOT_SIZE != 0)
        return false;
    const int checkOffset = CheckOffset(slotSize);
    const char* bytes = slot.constData();
    // The layouts of a slot of SLOT_SIZE bytes are known in that size only, the larger one in
    // larger slots only.
    const bool small = slotSize == SLOT_SIZE;
    const bool now = std::memcmp(bytes, small ? kMagic : kMagicLarge, 4) == 0;
    const bool three = small && std::memcmp(bytes, kMagic3, 4) == 0;
    const bool two = small && std::memcmp(bytes, kMagic2, 4) == 0;
    if (!now && !three && !two)
        return false;
    // Each layout knows only its own flags: whatever other bits say, they name nothing.
    const int fixedSize = two ? kEntrySize2 : kEntrySize3;
    const uint16_t known = two ? 0x0f : three ? 0x7f : 0x3ff;
    if (qFromLittleEndian<uint32_t>(bytes + checkOffset) != Checksum(slot))
        return false;
    const uint32_t count = qFromLittleEndian<uint32_t>(bytes + 28);
    if (count > uint32_t((checkOffset - HEADER_SIZE) / (now ? ENTRY_SIZE + 8 : fixedSize)))
        return false;
    sequence = qFromLittleEndian<uint32_t>(bytes + 4);
    owner.userId = int(qFromLittleEndian<uint32_t>(bytes + 8));
    owner.databaseId = QByteArray(bytes + 12, 16);
    std::vector<Upload> read;
    int at = HEADER_SIZE;
    for (uint32_t i = 0; i < count; ++i) {
        const char* entry = bytes + at;
        at += fixedSize;
        // The texts of this layout follow its fixed part, each after its length.
        QString texts[4];
        bool whole = true;
        if (now) {
            for (QString& text : texts) {
                if (at + 2 > checkOffset)
                    return false;
                const int size = qFromLittleEndian<uint16_t>(bytes + at);
                if (at + 2 + size > checkOffset)
                    return false;
                whole = ReadText(bytes + at + 2, size, text) && whole;
                at += 2 + size;
            }
        }
        const uint16_t flags = qFromLittleEndian<uint16_t>(entry + 22) & known;
        Upload upload;
        upload.recId = int(qFromLittleEndian<uint32_t>(entry));
        upload.deleted = (flags & kDeleted) != 0;
        upload.inFlight = (flags & kInFlight) != 0;
        if (flags & kFaxIdGiven)
            upload.change.Set(&Record_s::FaxID, int(qFromLittleEndian<uint32_t>(entry + 4)));
        if (flags & kFolderGiven)
            upload.change.Set(&Record_s::FolderID, int(qFromLittleEndian<uint32_t>(entry + 8)));
        upload.change.ClearSubTypeBits(int(qFromLittleEndian<uint32_t>(entry + 12)));
        upload.change.SetSubTypeBits(int(qFromLittleEndian<uint32_t>(entry + 16)));
        if (flags & kStatusGiven) {
            const QString status = QString::fromLatin1(entry + 20, 2);
            whole = whole && FitsStatus(status);
            upload.change.Set(&Record_s::Status, status);
        }
        QString time;
        if (flags & kSentTimeGiven) {
            whole = TimeAt(entry + 24, time) && whole;
            upload.change.Set(&Record_s::SentTime, time);
        }
        if (flags & kSendTimeGiven) {
            whole = TimeAt(entry + 24 + TIME_SIZE, time) && whole;
            upload.change.Set(&Record_s::SendTime, time);
        }
        if (flags & kTargetsGiven)
            upload.change.Set(&Record_s::TargetNum, texts[0]);
        if (flags & kCopiesGiven)
            upload.change.Set(&Record_s::CCNum, texts[1]);
        if (flags & kFailureCopy) {
            upload.failureCopy = true;
            upload.copyTargets = texts[2];
            upload.copyCopies = texts[3];
        }
        // An entry with a text that would not be written back as it stands is taken whole or not
        // at all: half of what the server did would file the fax where it did not put it.
        if (!whole) {
            qWarning("The reserve file names record %d with text it cannot hold: not taken", upload.recId);
            continue;
        }
        read.push_back(std::move(upload));
    }
    uploads = std::move(read);
    return true;
}
