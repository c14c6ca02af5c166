#pragma once
// Writes what a fuzz target reads as a file: the whole file at path, in place of any before. A
// write that fails stops the run as a crash does (check), so that no input passes for a file that
// was never there.
#include "FuzzCheck.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline void WriteFuzzFile(const QString& path, const char* bytes, qint64 size)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes, size) == size);
}

inline void WriteFuzzFile(const QString& path, const QByteArray& bytes)
{
    WriteFuzzFile(path, bytes.constData(), bytes.size());
}
