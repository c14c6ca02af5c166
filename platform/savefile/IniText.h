#pragma once

// The INI text QSettings reads and writes (QSettings::IniFormat), read and made here so that such
// a file can be written through CheckedSaveFile: QSettings writes through QSaveFile alone, whose
// commit() says nothing of a last flush the disk refused.
//
// A file is sections of "key=value" lines. A key's first level is its section ("[General]" for a
// key with none); the rest stands in the line with '\' for '/'. Keys keep letters, digits, '_',
// '-' and '.', every other character is "%XX" or "%UXXXX". A value is UTF-8 text with C escapes,
// quoted when it holds ';', ',' or '=' or has a space at either end; a list is its items joined
// by ", "; values of other types are "@Type(...)" forms, and a text starting with '@' gets a
// second '@'.

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

namespace IniText {

QByteArray EscapeKey(const QString& key);
QString UnescapeKey(QByteArrayView text);

// A value as it stands after the '='.
QByteArray EscapeValue(const QVariant& value);
// What QSettings would give for the text after the '=': a string, a string list, a byte array,
// any value stored as "@Variant(...)", or an invalid value for "@Invalid()".
QVariant ParseValue(QByteArrayView text);

// Every key of a file with its value's text as it stands there, not yet parsed, so that a value
// nobody changed is written back exactly. A later line of one key wins.
QMap<QString, QByteArray> ParseFile(QByteArrayView data);
// A whole file of such keys: a section for each first level, its keys in order.
QByteArray FormatFile(const QMap<QString, QByteArray>& values);

} // namespace IniText
