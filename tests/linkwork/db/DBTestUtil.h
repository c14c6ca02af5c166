#pragma once
// Helpers of the database tests: the user's files and an outside look at them.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DBTestUtil {

QString UserDir(const QString& loginId);   // <data>/Users/<id>/
QString DBFile(const QString& loginId);    // ... user.kq

// Runs the plain engine shell (no key) on a file; true when it could read the schema.
bool PlainShellCanRead(const QString& file);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// Names of the user tables of the open database, sorted.
QStringList OpenTables();

} // namespace DBTestUtil
