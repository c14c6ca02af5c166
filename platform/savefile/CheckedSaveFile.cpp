#include "CheckedSaveFile.h"

CheckedSaveFile::CheckedSaveFile(const QString& path) : m_file(path) {}

CheckedSaveFile::~CheckedSaveFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool CheckedSaveFile::open()
{
    m_error.clear();
    m_failed = false;
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    return fail();
}

QIODevice& CheckedSaveFile::device()
{
    return m_file;
}

bool CheckedSaveFile::write(const QByteArray& data)
{
    return write(data.constData(), data.size());
}

bool CheckedSaveFile::write(const char* data, qint64 length)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_file.write(data, length) != length)
        return fail();
    return true;
}

bool CheckedSaveFile::commit()
{
    if (!m_file.isOpen())
        return m_failed ? false : fail();
    if (m_failed) {
        m_file.cancelWriting();
        return false;
    }
    // The flush is where a full disk refuses the last bytes; QSaveFile::commit() would not say so.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail();
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void CheckedSaveFile::cancel()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

QString CheckedSaveFile::errorString() const
{
    return m_error;
}

bool CheckedSaveFile::fail()
{
    m_failed = true;
    m_error = m_file.errorString();
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    CheckedSaveFile file(path);
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written && reason)
        *reason = file.errorString();
    return written;
}
