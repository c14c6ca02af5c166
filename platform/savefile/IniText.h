#pragma once

// The text of every INI file the programs keep, in the two dialects those files are stored in.
// Both are read line by line by one reader; they differ in what ends a line, what makes a
// section and how names and values are written.
//
// Dialect::Profile (Preferences.ini, the date seal's CallCfg.ini, read by other programs too): a
// line ends at its line break; "[section]" lines, then "key=value" lines; a ';' at a line's start
// makes it a comment. Sections and keys match without regard to letter case and surrounding
// blanks, the first section of a name and the first key in it count. A value loses its
// surrounding blanks and one pair of matching quotes (' or ") when read and is written as it
// stands, in UTF-8, nothing escaped. A write keeps every other line as it stood (a CRLF line ends
// in LF afterwards), puts a new key after the last key of its section and a new section, after an
// empty line, at the end.
//
// Dialect::Settings (Registry.ini, the printer's settings): the INI text QSettings reads and
// writes (QSettings::IniFormat), read and made here so that such a file can be written through
// CheckedSaveFile: QSettings writes through QSaveFile alone, whose commit() says nothing of a last
// flush the disk refused.
//
// A file is sections of "key=value" lines. A key's first level is its section ("[General]" for a
// key with none); the rest stands in the line with '\' for '/'. Keys keep letters, digits, '_',
// '-' and '.', every other character is "%XX" or "%UXXXX". A value is UTF-8 text with C escapes,
// quoted when it holds ';', ',' or '=' or has a space at either end; a list is its items joined
// by ", "; values of other types are "@Type(...)" forms ("@Rect(1 2 3 4)", "@Size(..)",
// "@Point(..)", "@ByteArray(..)", "@String(..)", "@Invalid()", a date and time as a Qt 5.6
// "@DateTime(..)" stream, anything else as a Qt 4.0 "@Variant(..)" stream), and a text starting
// with '@' gets a second '@'.

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace IniText {

enum class Dialect { Profile, Settings };

// --- Dialect::Profile

struct Entry {
    QString section;
    QString key;
    QString value;
};

// The value of the key in the section, or nothing when the file holds none (or section or key is
// empty).
std::optional<QString> FindProfileValue(QByteArrayView data, const QString& section, const QString& key);
// Whether the entry can stand on its line under its section and key: both not empty, nothing that
// would end the line, the section or the key early.
bool FitsProfile(const Entry& entry);
// The file with the entries put in, in order. Entries that do not fit are left out; taken, when
// given, counts those put in.
QByteArray PutProfileValues(QByteArrayView data, const std::vector<Entry>& entries, int* taken = nullptr);

// --- Dialect::Settings

QByteArray EscapeKey(const QString& key);
QString UnescapeKey(QByteArrayView text);

// A value as it stands after the '='.
QByteArray EscapeValue(const QVariant& value);
// What QSettings would give for the text after the '=': a string, a string list, a byte array,
// a rectangle, size, point or date and time, any value stored as "@Variant(...)", or an invalid
// value for "@Invalid()".
QVariant ParseValue(QByteArrayView text);

// Every key of a file with its value's text as it stands there, not yet parsed, so that a value
// nobody changed is written back exactly. A later line of one key wins.
QMap<QString, QByteArray> ParseFile(QByteArrayView data);
// A whole file of such keys: a section for each first level, its keys in order.
QByteArray FormatFile(const QMap<QString, QByteArray>& values);

} // namespace IniText
