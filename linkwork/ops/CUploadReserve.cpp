#include "CUploadReserve.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr char kMagic[4] = {'T', 'F', 'U', '3'};
// The layout before, read as written: uploads of 24 bytes, without times, never in flight.
constexpr char kMagicBefore[4] = {'T', 'F', 'U', '2'};
constexpr int kEntrySizeBefore = 24;
constexpr int kCheckOffset = CUploadReserve::SLOT_SIZE - 4;

enum : uint16_t {
    kDeleted = 1,
    kFaxIdGiven = 2,
    kFolderGiven = 4,
    kStatusGiven = 8,
    kSentTimeGiven = 16,
    kSendTimeGiven = 32,
    kInFlight = 64,
};

uint32_t Checksum(const QByteArray& slot)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(slot.constData()), uInt(kCheckOffset)));
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

// A file an earlier run filled without the mark, on a filesystem that takes it, made again with it:
// its bytes copied into a new marked file, which takes its name. The file descriptor of the file
// to use: the new one, or fd as it was when the copy could not be made (no room), which leaves the
// file as it was.
int MadeAgainInPlace(const QString& path, int fd)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".new"));
    const int copy = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (copy < 0)
        return fd;
    QByteArray bytes(CUploadReserve::FILE_SIZE, '\0');
    const ssize_t read = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    const bool made = AskInPlace(copy) && WrittenInPlace(copy) && read >= 0 && ::posix_fallocate(copy, 0, CUploadReserve::FILE_SIZE) == 0
        && ::pwrite(copy, bytes.constData(), size_t(read), 0) == read && ::fdatasync(copy) == 0
        && ::rename(name.constData(), QFile::encodeName(path).constData()) == 0;
    if (!made) {
        ::close(copy);
        ::unlink(name.constData());
        return fd;
    }
    ::close(fd);
    return copy;
}

QString TimeAt(const char* field)
{
    return QString::fromUtf8(field, qstrnlen(field, CUploadReserve::TIME_SIZE));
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
    // A new file takes the mark as it is; one an earlier run filled is copied only where the
    // filesystem takes the mark and the file lacks it.
    if (!WrittenInPlace(fd) && AskInPlace(fd) && !WrittenInPlace(fd))
        fd = MadeAgainInPlace(path, fd);
    // Blocks given now are the ones every later write goes into; a file that has them already
    // (an earlier run's) needs nothing new.
    const int allocated = ::posix_fallocate(fd, 0, FILE_SIZE);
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
        QByteArray bytes(SLOT_SIZE, '\0');
        uint32_t seq = 0;
        Owner named;
        std::vector<Upload> listed;
        if (::pread(m_fd, bytes.data(), SLOT_SIZE, off_t(slot) * SLOT_SIZE) != SLOT_SIZE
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
    const QByteArray bytes = Encode(newest < 0 ? 1 : sequence + 1, owner, uploads);
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("%1 uploads to name, room for %2").arg(uploads.size()).arg(CAPACITY);
        return false;
    }
    const ssize_t written = ::pwrite(m_fd, bytes.constData(), SLOT_SIZE, off_t(slot) * SLOT_SIZE);
    if (written != SLOT_SIZE || ::fdatasync(m_fd) != 0) {
        m_errorNumber = written < 0 || written == SLOT_SIZE ? errno : 0;
        m_error = m_errorNumber != 0 ? SystemReason(m_errorNumber) : QStringLiteral("written in part");
        return false;
    }
    return true;
}

bool CUploadReserve::WantsRoom() const
{
    return m_errorNumber == ENOSPC || m_errorNumber == EDQUOT;
}

QByteArray CUploadReserve::Encode(uint32_t sequence, const Owner& owner, const std::vector<Upload>& uploads)
{
    if (int(uploads.size()) > CAPACITY)
        return QByteArray();
    QByteArray slot(SLOT_SIZE, '\0');
    char* bytes = slot.data();
    std::memcpy(bytes, kMagic, 4);
    qToLittleEndian<uint32_t>(sequence, bytes + 4);
    qToLittleEndian<uint32_t>(uint32_t(owner.userId), bytes + 8);
    std::memcpy(bytes + 12, owner.databaseId.leftJustified(16, '\0', true).constData(), 16);
    std::vector<Upload> sorted = uploads;
    std::sort(sorted.begin(), sorted.end(), [](const Upload& a, const Upload& b) { return a.recId < b.recId; });
    const int count = int(sorted.size());
    qToLittleEndian<uint32_t>(uint32_t(count), bytes + 28);
    for (int i = 0; i < count; ++i) {
        const Upload& upload = sorted[size_t(i)];
        const Record_s& values = upload.change.Values();
        char* entry = bytes + HEADER_SIZE + ENTRY_SIZE * i;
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
        qToLittleEndian<uint16_t>(flags, entry + 22);
    }
    qToLittleEndian<uint32_t>(Checksum(slot), bytes + kCheckOffset);
    return slot;
}

bool CUploadReserve::Decode(const QByteArray& slot, uint32_t& sequence, Owner& owner, std::vector<Upload>& uploads)
{
    uploads.clear();
    if (slot.size() != SLOT_SIZE)
        return false;
    const bool before = std::memcmp(slot.constData(), kMagicBefore, 4) == 0;
    if (!before && std::memcmp(slot.constData(), kMagic, 4) != 0)
        return false;
    const int entrySize = before ? kEntrySizeBefore : ENTRY_SIZE;
    const char* bytes = slot.constData();
    if (qFromLittleEndian<uint32_t>(bytes + kCheckOffset) != Checksum(slot))
        return false;
    const uint32_t count = qFromLittleEndian<uint32_t>(bytes + 28);
    if (count > uint32_t((SLOT_SIZE - 4 - HEADER_SIZE) / entrySize))
        return false;
    sequence = qFromLittleEndian<uint32_t>(bytes + 4);
    owner.userId = int(qFromLittleEndian<uint32_t>(bytes + 8));
    owner.databaseId = QByteArray(bytes + 12, 16);
    for (uint32_t i = 0; i < count; ++i) {
        const char* entry = bytes + HEADER_SIZE + entrySize * int(i);
        // The layout before had none of the later flags: whatever its bits say, they name nothing.
        const uint16_t flags = qFromLittleEndian<uint16_t>(entry + 22) & (before ? 0x0f : 0xffff);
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
        if (flags & kStatusGiven)
            upload.change.Set(&Record_s::Status, QString::fromLatin1(entry + 20, 2));
        if (flags & kSentTimeGiven)
            upload.change.Set(&Record_s::SentTime, TimeAt(entry + 24));
        if (flags & kSendTimeGiven)
            upload.change.Set(&Record_s::SendTime, TimeAt(entry + 24 + TIME_SIZE));
        uploads.push_back(std::move(upload));
    }
    return true;
}
