/*
 * Repeats short writes until the device has taken every byte or refuses; the descriptor overload
 * runs the same loop through an unbuffered QFile.
 */
#include "WriteAllBytes.h"

#include <QFile>

bool WriteAllBytes(QFileDevice& file, const char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 written = file.write(data + done, length - done);
        // Zero ends the loop too, since retrying without progress might never finish.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool WriteAllBytes(int fd, const QByteArray& bytes, QString* reason)
{
    QFile file;
    const bool written = file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
        && WriteAllBytes(file, bytes.constData(), bytes.size());
    if (!written && reason)
        *reason = file.errorString();
    return written;
}
