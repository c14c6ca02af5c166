#pragma once

// Writes to an unbuffered file that name the reason when the device refuses bytes.
//
// A write the device takes only in part (a disk that fills up during it, a file-size limit) is
// reported by Qt as a short count with no reason ("Unknown error"). Here the rest is written
// again, so that the refusal comes with the system's own words in the file's errorString().

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writes all length bytes; false when the device took less (file.errorString() says why).
bool WriteAllBytes(QFileDevice& file, const char* data, qint64 length);
// The same for a descriptor the caller opened for writing and closes itself; reason, when given,
// receives the system's words for a refusal.
bool WriteAllBytes(int fd, const QByteArray& bytes, QString* reason = nullptr);
