#include "CPartFile.h"

#include "CodePage.h"

#include <QCryptographicHash>
#include <QFileInfo>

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
    QString widePath;
    if (path.empty() || !CodePage::toWide(path.data(), path.size(), CodePage::wireCodePage(), widePath))
        return false;
    m_strPath = path;
    m_nFileLen = 0;
    m_File.setFileName(widePath);
    if (mode == FILE_OP_WRITE)
        return m_File.open(QIODevice::WriteOnly | QIODevice::Truncate);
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
    return m_File.seek(offset) && m_File.write(bytes, length) == length;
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
    if (m_File.isOpen())
        return static_cast<unsigned long>(m_File.size());
    return static_cast<unsigned long>(QFileInfo(m_File.fileName()).size());
}

void CPartFile::Close()
{
    if (m_File.isOpen()) {
        m_File.flush();
        m_File.close();
    }
}
