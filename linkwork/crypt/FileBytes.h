#pragma once

// Whole-file reads and writes of the cipher and the seal files.

#include <QByteArray>
#include <QString>

// The whole file, opened read-only. Files beyond the int lengths of the cipher are refused.
// outOfMemory, when given, tells a read that failed for want of memory (which may pass) from one
// the file itself refused.
bool ReadFileBytes(const QString& path, QByteArray& out, bool* outOfMemory = nullptr);

// Written beside the file and renamed over it only when every byte reached the disk, so a failed
// write (a full disk refuses the last bytes only when they are flushed) never replaces good content
// by a cut one. reason, when given, says why it failed.
bool ReplaceFileBytes(const QString& path, const char* data, qint64 length, QString* reason = nullptr);
