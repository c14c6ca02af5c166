#pragma once

// Every file the programs write in place of an older one goes through here.
//
// QSaveFile alone is not enough: when the last buffered bytes are refused at the final flush (a
// full disk, a file-size limit), its commit() still reports success and renames the cut temporary
// file over the target. Here the buffer is flushed and the device's answer checked before the
// rename, so a refused write leaves the old file whole and says why.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class CheckedSaveFile
{
public:
    explicit CheckedSaveFile(const QString& path);
    ~CheckedSaveFile();
    CheckedSaveFile(const CheckedSaveFile&) = delete;
    CheckedSaveFile& operator=(const CheckedSaveFile&) = delete;

    // Opens the temporary file beside the target for writing.
    bool open();
    // The device writers stream into (seekable); what it refuses is found again at commit().
    QIODevice& device();
    // The rights the file will have, set on the open temporary file so that it never stands with
    // wider ones.
    bool setPermissions(QFileDevice::Permissions permissions);
    // Writes all of data, false when the device took less.
    bool write(const QByteArray& data);
    bool write(const char* data, qint64 length);
    // Flushes, checks every write and the flush, makes the data durable and renames the file over
    // the target. False (and the target untouched) when any step failed.
    bool commit();
    // Drops what was written; the target stays as it was. A write refused through device() is
    // kept as the reason.
    void cancel();
    // Why the last step failed, in the system's words ("No space left on device").
    QString errorString() const;

private:
    // Flushes the buffer; false, with the device's reason, when the disk refused it.
    bool flushWithReason();
    bool fail();

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};

// Writes bytes as the whole new content of path. On failure the old file stays whole and reason,
// when given, says why.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
// Reads the whole content of path into bytes; a missing file holds nothing. False, with the reason,
// when the file is there but cannot be read.
bool ReadFileWhole(const QString& path, QByteArray& bytes, QString& reason);
