#include "CPartFile.h"

#include "CodePage.h"
#include "SystemReason.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>

CPartFile::CPartFile()
{
    std::memset(m_Hash, 0, sizeof m_Hash);
}

CPartFile::~CPartFile()
{
    Close();
}

bool CPartFile::Open(const std::string& path, FILE_OP mode)
{
    Close();
    m_strCloseError.clear();
    QString widePath;
    if (path.empty() || !CodePage::toWide(path.data(), path.size(), CodePage::wireCodePage(), widePath))
        return false;
    m_strPath = path;
    m_nFileLen = 0;
    m_Written.clear();
    m_File.setFileName(widePath);
    // Written unbuffered: a part is on the disk, or refused with the system's reason, when its
    // WritePacket returns. Bytes held in a buffer would meet a full disk only at a later part's
    // seek or at the close, where the refusal carries no reason ("Unknown error").
    if (mode == FILE_OP_WRITE)
        return m_File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (mode != FILE_OP_READ || !m_File.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (!digest.addData(&m_File)) {
        m_File.close();
        return false;
    }
    const QByteArray result = digest.result();
    std::memcpy(m_Hash, result.constData(), 16);
    m_Hash[16] = 0;
    m_nFileLen = static_cast<long>(m_File.size());
    return true;
}

bool CPartFile::SetFileLen(long size)
{
    if (size < 0 || !m_File.isOpen() || !m_File.isWritable() || !m_File.resize(size))
        return false;
    m_nFileLen = size;
    return true;
}

bool CPartFile::WritePacket(long offset, long length, const char* bytes)
{
    if (!m_File.isOpen() || !m_File.isWritable() || offset < 0 || length < 0 || (bytes == nullptr && length > 0))
        return false;
    if (offset > m_nFileLen || length > m_nFileLen - offset)
        return false;
    if (!m_File.seek(offset))
        return false;
    // A write the disk takes in part gives no reason; writing the rest again is refused with it.
    for (long done = 0; done < length;) {
        const qint64 n = m_File.write(bytes + done, length - done);
        if (n <= 0)
            return false;
        done += long(n);
    }
    if (length == 0)
        return true;
    // Merged with every range it touches or adjoins, so a complete file is one range.
    long from = offset, to = offset + length;
    auto first = std::lower_bound(m_Written.begin(), m_Written.end(), std::make_pair(from, from),
                                  [](const std::pair<long, long>& a, const std::pair<long, long>& b) { return a.second < b.first; });
    auto last = first;
    while (last != m_Written.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    m_Written.insert(m_Written.erase(first, last), std::make_pair(from, to));
    return true;
}

bool CPartFile::Overlaps(long offset, long length) const
{
    const long end = offset + length;
    return std::any_of(m_Written.begin(), m_Written.end(),
                       [&](const std::pair<long, long>& range) { return range.first < end && offset < range.second; });
}

bool CPartFile::IsComplete() const
{
    return m_nFileLen == 0 || (m_Written.size() == 1 && m_Written[0] == std::make_pair(0L, m_nFileLen));
}

char* CPartFile::ReadPacket(long offset, long length)
{
    if (!m_File.isOpen() || !m_File.isReadable() || offset < 0 || length < 0)
        return nullptr;
    const long size = static_cast<long>(m_File.size());
    if (offset > size || length > size - offset || !m_File.seek(offset))
        return nullptr;
    char* buffer = new (std::nothrow) char[length > 0 ? length : 1];
    if (buffer == nullptr)
        return nullptr;
    if (m_File.read(buffer, length) != length) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

unsigned long CPartFile::GetFileSize() const
{
    // The length is known: announced when writing (the device would count only what was written
    // so far), read at opening when reading.
    if (m_File.isOpen())
        return static_cast<unsigned long>(m_nFileLen);
    return static_cast<unsigned long>(QFileInfo(m_File.fileName()).size());
}

bool CPartFile::Close()
{
    if (!m_File.isOpen())
        return true;
    // Nothing is buffered (parts are written unbuffered, a read file holds nothing to write): what
    // can still fail is the close itself.
    m_File.close();
    m_strCloseError = m_File.error() != QFileDevice::NoError ? m_File.errorString() : QString();
    return m_strCloseError.isEmpty();
}

QString CPartFile::ErrorString() const
{
    return FileReason(m_strCloseError.isEmpty() ? m_File.errorString() : m_strCloseError);
}
