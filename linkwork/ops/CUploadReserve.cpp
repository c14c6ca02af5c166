#include "CUploadReserve.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr char kMagic[4] = {'T', 'F', 'U', 'P'};
constexpr int kCheckOffset = CUploadReserve::RECORD_SIZE - 4;

uint32_t Checksum(const QByteArray& record)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(record.constData()), uInt(kCheckOffset)));
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = SystemReason(errno);
        return false;
    }
    // Blocks given now are the ones every later write goes into; a file that has them already
    // (an earlier run's) needs nothing new.
    const int allocated = ::posix_fallocate(fd, 0, FILE_SIZE);
    if (allocated != 0) {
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

std::vector<int> CUploadReserve::Read(int userId) const
{
    if (m_fd < 0)
        return {};
    QByteArray record(RECORD_SIZE, '\0');
    if (::pread(m_fd, record.data(), RECORD_SIZE, 0) != RECORD_SIZE)
        return {};
    int owner = 0;
    std::vector<int> ids;
    if (!Decode(record, owner, ids))
        return {};
    if (owner != userId) {
        qWarning("%s names the uploads of user %d, not of user %d: not taken", qUtf8Printable(m_path), owner, userId);
        return {};
    }
    return ids;
}

bool CUploadReserve::Write(int userId, const std::set<int>& ids)
{
    if (m_fd < 0) {
        m_error = QStringLiteral("not open");
        return false;
    }
    if (int(ids.size()) > CAPACITY)
        qWarning("%zu uploads held, %d of them named in %s", ids.size(), CAPACITY, qUtf8Printable(m_path));
    const QByteArray record = Encode(userId, ids);
    if (::pwrite(m_fd, record.constData(), RECORD_SIZE, 0) != RECORD_SIZE || ::fdatasync(m_fd) != 0) {
        m_error = SystemReason(errno);
        return false;
    }
    return true;
}

QByteArray CUploadReserve::Encode(int userId, const std::set<int>& ids)
{
    QByteArray record(RECORD_SIZE, '\0');
    char* bytes = record.data();
    std::memcpy(bytes, kMagic, 4);
    qToLittleEndian<uint32_t>(uint32_t(userId), bytes + 4);
    const int count = std::min<int>(int(ids.size()), CAPACITY);
    qToLittleEndian<uint32_t>(uint32_t(count), bytes + 8);
    int slot = 0;
    for (auto id = ids.begin(); slot < count; ++id, ++slot)
        qToLittleEndian<uint32_t>(uint32_t(*id), bytes + 12 + 4 * slot);
    qToLittleEndian<uint32_t>(Checksum(record), bytes + kCheckOffset);
    return record;
}

bool CUploadReserve::Decode(const QByteArray& record, int& userId, std::vector<int>& ids)
{
    ids.clear();
    if (record.size() != RECORD_SIZE || std::memcmp(record.constData(), kMagic, 4) != 0)
        return false;
    const char* bytes = record.constData();
    if (qFromLittleEndian<uint32_t>(bytes + kCheckOffset) != Checksum(record))
        return false;
    const uint32_t count = qFromLittleEndian<uint32_t>(bytes + 8);
    if (count > uint32_t(CAPACITY))
        return false;
    userId = int(qFromLittleEndian<uint32_t>(bytes + 4));
    for (uint32_t slot = 0; slot < count; ++slot)
        ids.push_back(int(qFromLittleEndian<uint32_t>(bytes + 12 + 4 * slot)));
    return true;
}
