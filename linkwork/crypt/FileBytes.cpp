/*
 * Reads and replaces whole files, reporting failure by a false result and, on request, its cause.
 */
#include "FileBytes.h"

#include "CheckedSaveFile.h"
#include "SystemReason.h"

#include <QFile>

#include <limits>
#include <new>

bool ReadFileBytes(const QString& path, QByteArray& out, bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > std::numeric_limits<int>::max())
        return false;
    try {
        out = file.readAll();
    } catch (const std::bad_alloc&) {
        if (outOfMemory)
            *outOfMemory = true;
        return false;
    }
    // readAll returns what it got even when reading broke off, so only the error state tells; out
    // may then hold part of the file.
    return file.error() == QFileDevice::NoError;
}

bool ReplaceFileBytes(const QString& path, const char* data, qint64 length, QString* reason)
{
    // fromRawData wraps the caller's bytes without copying them.
    if (WriteFileWhole(path, QByteArray::fromRawData(data, qsizetype(length)), reason))
        return true;
    if (reason)
        *reason = FileReason(*reason);
    return false;
}
