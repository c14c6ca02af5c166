#include "CheckedSaveFile.h"
#include "WriteAllBytes.h"

#include <QFile>

#include <sys/stat.h>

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
    // A device or a pipe cannot be replaced by a file: the rename would put a plain file in its
    // place (a program run by root would turn /dev/full into one).
    struct stat existing {};
    if (::stat(QFile::encodeName(m_file.fileName()).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)
        && !S_ISDIR(existing.st_mode)) {
        m_failed = true;
        m_error = QStringLiteral("%1 is not a regular file").arg(m_file.fileName());
        return false;
    }
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    return fail();
}

QIODevice& CheckedSaveFile::device()
{
    return m_file;
}

bool CheckedSaveFile::setPermissions(QFileDevice::Permissions permissions)
{
    if (m_failed || !m_file.isOpen())
        return false;
    return m_file.setPermissions(permissions) || fail();
}

bool CheckedSaveFile::write(const QByteArray& data)
{
    return write(data.constData(), data.size());
}

bool CheckedSaveFile::write(const char* data, qint64 length)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (WriteAllBytes(m_file, data, length))
        return true;
    // The device flushes its buffer itself when a write overflows it; a disk that took part of it
    // leaves no reason, which the rest, flushed again, gives.
    flushWithReason();
    return fail();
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
    if (m_file.error() != QFileDevice::NoError)
        return fail();
    if (!flushWithReason())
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
    // A writer that streamed into device() and gave up keeps the device's reason.
    if (m_error.isEmpty() && m_file.error() != QFileDevice::NoError)
        m_error = m_file.errorString();
    if (m_file.isOpen())
        m_file.cancelWriting();
}

QString CheckedSaveFile::errorString() const
{
    return m_error;
}

bool CheckedSaveFile::flushWithReason()
{
    if (m_file.flush())
        return true;
    // A flush the disk took part of gives no reason; the rest, flushed again, is taken or refused
    // with one.
    m_file.unsetError();
    return m_file.flush();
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

bool ReadFileWhole(const QString& path, QByteArray& bytes, QString& reason)
{
    bytes.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        bytes.clear();
        return false;
    }
    return true;
}
