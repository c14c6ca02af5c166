/*
 * Reads and writes INI text in two dialects that share one line reader, ReadLine, steered by a row
 * of rules. The profile side splits the text into lines, finds a key by section and name and
 * changes or adds just its line, so comments and order stay. The settings side turns the text into
 * a sorted map from key path to the value's raw bytes and writes such a map out as sections,
 * without the comments. Values are decoded apart from the file, by ParseValue, so one that nobody
 * changed can go back byte for byte. Nothing here touches the disk or keeps state between calls.
 */
#include "IniText.h"

#include <QDataStream>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QList>

#include <cstring>

namespace IniText {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A value of one item as text: the forms QSettings reads back as the same value.
QString VariantToString(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        // Doubling a leading '@' keeps plain text apart from the typed forms: the string "@Size(1
        // 2)" is written "@@Size(1 2)" and loses one '@' when read.
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", rect.x(), rect.y(), rect.width(), rect.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QString::asprintf("@Size(%d %d)", size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QString::asprintf("@Point(%d %d)", point.x(), point.y());
    }
    default: {
        // A date and time in the later stream form, which keeps its time zone and milliseconds.
        const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')');
    }
    }
}

// The numbers between the parentheses of "@Rect(...)" and the like, split as QSettings splits
// them, so that a file reads as it does there: at each space, and a ')' ends one more without
// starting the next afresh.
QStringList Arguments(const QString& text, qsizetype open)
{
    QStringList args;
    QString arg;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char(')')) {
            args.append(arg);
        } else if (ch == QLatin1Char(' ')) {
            args.append(arg);
            arg.clear();
        } else {
            arg += ch;
        }
    }
    return args;
}

// Undoes VariantToString for one item already unescaped. Text that begins with '@' but matches no
// form, or has the wrong number of arguments, is returned as it stands.
QVariant StringToVariant(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            // The closing ')' stays in the bytes: the stream reads the value from the front and
            // stops before it. The offsets 10 and 9 are the lengths of the two prefixes.
            QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList args = Arguments(text, 5);
            if (args.size() == 4)
                return QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            // The '(' stands at index 5. "@Size(3 4)" gives "3" and "4"; a second ')' would add
            // "4" again, making three arguments, and the text would be returned unchanged.
            const QStringList args = Arguments(text, 5);
            if (args.size() == 2)
                return QSize(args[0].toInt(), args[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList args = Arguments(text, 6);
            if (args.size() == 2)
                return QPoint(args[0].toInt(), args[1].toInt());
        }
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

// Appends one item to out, escaped and, when needed, quoted. out may already hold earlier items of
// a list, so start marks where this one begins.
void EscapeString(const QString& text, QByteArray& out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // The byte forms hold Latin-1 bytes: those above 0x7e are escaped, not encoded.
    const bool encode = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
                          || text.startsWith(QLatin1String("@DateTime(")));
    const qsizetype start = out.size();
    // One encoder serves the whole text, because a character beyond U+FFFF comes as two QChars: it
    // holds the first half and writes the four bytes when the second arrives.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qch : text) {
        const uint ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // "\x1" followed by "f" would read back as one escape "\x1f".
        if (escapeNextIfDigit && IsHexDigit(ch)) {
            // The flag stays set, so a whole run of hex digits is escaped: the character 1
            // followed by "fa" becomes "\x1\x66\x61".
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0': out += "\\0"; escapeNextIfDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !encode)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (encode) {
                out += toUtf8(QStringView(&qch, 1));
            } else {
                out += char(ch);
            }
        }
    }
    // Reading drops blanks at the ends of an unquoted item, so a space there needs quotes; a tab
    // does not, being "\t" by now. The test on start guards an empty item, which has no first
    // character.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Cuts blanks from the end but never below limit, the length up to the last character that must
// stay. The text a\x20 with one more space after it decodes to "a" and two spaces with limit 2, so
// just the last space goes.
void ChopTrailingSpaces(QString& text, qsizetype limit)
{
    qsizetype n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// The text after a '=': one string, or a list when it holds a ',' outside quotes.
bool UnescapeStringList(QByteArrayView text, QString& single, QStringList& list)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    qsizetype chopLimit = single.size();
    // Set by any '"' in the current item, which is then not chopped at its end; blanks after a
    // closing quote are skipped as they are read.
    bool currentQuoted = false;
    qsizetype i = 0;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);

    const auto skipSpaces = [&] {
        while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    // A "\x" or octal escape: its digits as long as they come.
    const auto numericEscape = [&](char16_t value, int base) {
        while (i < text.size()) {
            char ch = text.at(i);
            int digit = -1;
            if (base == 16) {
                if (ch >= 'a')
                    ch = char(ch - ('a' - 'A'));
                if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'))
                    digit = int(strchr(kHexDigits, ch) - kHexDigits);
            } else if (ch >= '0' && ch <= '7') {
                digit = ch - '0';
            }
            if (digit < 0)
                break;
            // The result wraps at 16 bits: "\x12345" ends as 0x2345.
            value = char16_t(value * base + digit);
            ++i;
        }
        single += QChar(value);
        // An escaped character is kept even when it is a space at the end.
        chopLimit = single.size();
    };

    // A backslash or "\x" that ends the text leaves what came before it as it stands.
    bool endedInEscape = false;
    skipSpaces();
    while (i < text.size()) {
        const char ch = text.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= text.size()) {
                endedInEscape = true;
                break;
            }
            const char code = text.at(i++);
            bool named = false;
            for (const auto& escape : escapes) {
                if (code == escape[0]) {
                    single += QLatin1Char(escape[1]);
                    named = true;
                    break;
                }
            }
            if (named) {
                chopLimit = single.size();
                continue;
            }
            if (code == 'x') {
                if (i >= text.size()) {
                    endedInEscape = true;
                    break;
                }
                if (IsHexDigit(uchar(text.at(i)))) {
                    numericEscape(0, 16);
                    continue;
                }
            } else if (code >= '0' && code <= '7') {
                numericEscape(char16_t(code - '0'), 8);
                continue;
            }
            // What reaches here adds no character. A backslash before a line break joins the two
            // lines, with "\r\n" or "\n\r" taken as one break; an unknown escape such as "\q" is
            // dropped with its letter.
            if ((code == '\n' || code == '\r') && i < text.size()) {
                const char next = text.at(i);
                if ((next == '\n' || next == '\r') && next != code)
                    ++i;
            }
            chopLimit = single.size();
        } else if (ch == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = single.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!currentQuoted)
                ChopTrailingSpaces(single, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(single);
            single.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            // Takes a run up to the next character that may mean something. It starts with ch
            // whatever that is, so a ',' inside quotes becomes text here. The stops are ASCII, so
            // no UTF-8 sequence is cut in two.
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != '\\' && text.at(j) != '"' && text.at(j) != ',')
                ++j;
            single += fromUtf8(text.sliced(i, j - i));
            i = j;
        }
    }
    if (!currentQuoted && !endedInEscape)
        ChopTrailingSpaces(single, chopLimit);
    // The last item has no ',' after it to add it. Text that ends in a ',' gives an empty last
    // item: "a," reads as "a" and "".
    if (isList)
        list.append(single);
    return isList;
}

// Plain strings come back as a QStringList. The first item with a single '@' turns the whole
// result into a QVariantList, converted from items, where no '@' has been taken off yet: "@@a" and
// "b" give the strings "@a" and "b", while "@Size(1 2)" and "b" give a size and a string.
QVariant StringListToVariant(const QStringList& items)
{
    QStringList strings = items;
    for (QString& item : strings) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (item.size() < 2 || item.at(1) != QLatin1Char('@')) {
            QVariantList values;
            for (const QString& each : items)
                values.append(StringToVariant(each));
            return values;
        }
        item.remove(0, 1);
    }
    return strings;
}

// The blanks QSettings skips before a line; a key loses every blank at its ends (trimmed()).
bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// What makes a line of each dialect, indexed by Dialect.
struct DialectRules {
    // '"' and '\\' carry a line past its break and hide the '=' and ';' between them.
    bool quotedText;
    // Blank lines and comments are no lines at all, and a ';' after text ends one; otherwise every
    // line is kept as it stands, to be written back.
    bool skipsComments;
    // A '[' starts a section line even without its ']'.
    bool openSections;
};
// RulesOf picks the row by the enumerator's number, so the rows must stay in the order of Dialect.
constexpr DialectRules kDialects[] = {
    /* Profile */ {false, false, false},
    /* Settings */ {true, true, true},
};

const DialectRules& RulesOf(Dialect dialect)
{
    return kDialects[int(dialect)];
}

// Offsets into the very view given to ReadLine; nothing is copied, so they mean nothing for
// another view.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;  // the '=' between key and value, -1 when none
};

// One line from pos on, pos then after it. False when no line is left.
bool ReadLine(QByteArrayView data, const DialectRules& rules, qsizetype& pos, Line& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    // Callers pass the same Line again, so the '=' of the last call must not linger.
    line.equals = -1;
    line.start = pos;
    if (rules.skipsComments) {
        while (line.start < size && IsSpace(data.at(line.start)))
            ++line.start;
    } else if (pos >= size) {
        return false;
    }
    qsizetype& lineStart = line.start;
    qsizetype i = lineStart;
    while (i < size) {
        const char ch = data.at(i);
        ++i;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' && !rules.skipsComments) {
            // The CR of a CRLF is no part of the line.
            const qsizetype end = i - 1 > lineStart && data.at(i - 2) == '\r' ? i - 2 : i - 1;
            // With "a=1\r\n" read from index 0, end is 3 and pos becomes 5. The test i - 1 >
            // lineStart keeps the look back for a '\r' inside this line when the line is empty.
            pos = i;
            line.length = end - lineStart;
            return true;
        } else if (!rules.quotedText) {
            continue;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            // The character after a backslash is passed over, so an escaped quote does not toggle
            // inQuotes and an escaped line break, a pair counted as one, does not end the line.
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == lineStart + 1) {
                // A comment before any text is skipped with the blanks after it, and the line
                // starts anew there; several in a row go the same way.
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && IsSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                // After text a ';' ends the line but is not consumed: "a=1;note" gives "a=1", and
                // the next call starts at the ';' and skips the rest as a comment.
                --i;
                break;
            }
        }
    }
    pos = i;
    line.length = i - lineStart;
    // A settings line starts at a character that is not blank, so length 0 means the data ran out.
    // A profile's last line without a break also ends here.
    return !rules.skipsComments || line.length > 0;
}

// The name between the '[' and the ']' of a section line (a line trimmed), nothing when the line
// is no section line.
template <typename View>
std::optional<View> SectionName(View trimmed, const DialectRules& rules)
{
    if (!trimmed.startsWith('['))
        return std::nullopt;
    qsizetype close = trimmed.indexOf(']');
    if (close < 0) {
        if (!rules.openSections)
            return std::nullopt;
        close = trimmed.size();
    }
    // close is at least 1, as index 0 holds the '['. Text after the ']' is ignored: "[ a ] x"
    // names "a".
    return trimmed.first(close).sliced(1).trimmed();
}

// --- Dialect::Profile: lines edited in place.

QList<QByteArray> ProfileLines(QByteArrayView data)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    Line line;
    while (ReadLine(data, RulesOf(Dialect::Profile), pos, line))
        lines.append(data.sliced(line.start, line.length).toByteArray());
    return lines;
}

struct Located {
    int sectionLine = -1;  // the "[section]" line, -1 when absent
    int keyLine = -1;      // the key's line in that section, -1 when absent
    int lastLine = -1;     // the section's last key line (or its header line)
};

// Scans down to the first header that matches and on to the header after it, so a section that
// comes twice is searched in its first place only; of equal keys the first wins. For the lines
// "[A]", "x=1", "", "[B]", asking for y in A gives sectionLine 0, keyLine -1 and lastLine 1.
Located Locate(const QList<QByteArray>& lines, const QString& section, const QString& key)
{
    Located at;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = QString::fromUtf8(lines[i]).trimmed();
        if (const auto name = SectionName(QStringView(trimmed), RulesOf(Dialect::Profile))) {
            if (at.sectionLine >= 0)
                break;
            if (name->compare(section.trimmed(), Qt::CaseInsensitive) == 0)
                at.sectionLine = at.lastLine = i;
            continue;
        }
        if (at.sectionLine < 0 || trimmed.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Comments and blank lines do not move lastLine, so a new key goes right after the last
        // one and not below the blank line before the next section.
        at.lastLine = i;
        if (at.keyLine < 0 && QStringView(trimmed).left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            at.keyLine = i;
    }
    return at;
}

// Takes one pair of equal quotes off the trimmed value; a lone or unmatched quote stays. Blanks
// inside the pair survive, since trimming comes first.
QString Unquote(const QString& text)
{
    const QString value = text.trimmed();
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

bool FitsOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

// Names are compared without regard to case or outer blanks. An absent key gives nothing, one
// written "key=" an empty string.
std::optional<QString> FindProfileValue(QByteArrayView data, const QString& section, const QString& key)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return std::nullopt;
    const QList<QByteArray> lines = ProfileLines(data);
    const Located at = Locate(lines, section, key);
    if (at.keyLine < 0)
        return std::nullopt;
    const QString line = QString::fromUtf8(lines[at.keyLine]);
    return Unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1));
}

// Refuses names and values that would read back as something else: a ']' would end the section
// name early and an '=' the key, a key starting with '[' or ';' could pass for a header or a
// comment, and a line break would split the line.
bool FitsProfile(const Entry& entry)
{
    return !entry.section.trimmed().isEmpty() && !entry.key.trimmed().isEmpty() && FitsOneLine(entry.section)
        && !entry.section.contains(QLatin1Char(']')) && FitsOneLine(entry.key) && !entry.key.contains(QLatin1Char('='))
        && !entry.key.trimmed().startsWith(QLatin1Char('[')) && !entry.key.trimmed().startsWith(QLatin1Char(';'))
        && FitsOneLine(entry.value);
}

QByteArray PutProfileValues(QByteArrayView data, const std::vector<Entry>& entries, int* taken)
{
    QList<QByteArray> lines = ProfileLines(data);
    int count = 0;
    // Each entry is located afresh, as the one before may have inserted lines or made the section:
    // two entries for the same new section give one header.
    for (const Entry& entry : entries) {
        if (!FitsProfile(entry))
            continue;
        ++count;
        // Over the key's line, after the last key of its section, or in a new section at the end.
        const Located at = Locate(lines, entry.section, entry.key);
        const QByteArray text = (entry.key.trimmed() + QLatin1Char('=') + entry.value).toUtf8();
        if (at.keyLine >= 0) {
            lines[at.keyLine] = text;
        } else if (at.sectionLine >= 0) {
            lines.insert(at.lastLine + 1, text);
        } else {
            if (!lines.isEmpty())
                lines.append(QByteArray());
            lines.append('[' + entry.section.trimmed().toUtf8() + ']');
            lines.append(text);
        }
    }
    if (taken)
        *taken = count;
    // Each line gets a '\n' whatever ended it before, so text with "\r\n" comes out with "\n".
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + '\n';
    return out;
}

// Writes a key path in ASCII. The '/' between groups becomes a backslash, so a real backslash has
// to go as "%5C". A space becomes "%20", and a character above 0xFF takes four digits: U+0416 is
// "%U0416".
QByteArray EscapeKey(const QString& key)
{
    QByteArray out;
    out.reserve(key.size() * 3 / 2);
    for (const QChar qch : key) {
        const uint ch = qch.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(ch >> shift) & 0xF];
        }
    }
    return out;
}

// Undoes EscapeKey. The bytes are decoded from UTF-8 first, so a key that holds raw letters beyond
// ASCII is read as well.
QString UnescapeKey(QByteArrayView text)
{
    const QString decoded = QString::fromUtf8(text);
    QString out;
    out.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar ch = decoded.at(i);
        if (ch == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == decoded.size() - 1) {
            out += ch;
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code =
            first + digits > decoded.size() ? 0 : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        // A '%' without enough hex digits after it is plain text: just the '%' is taken and
        // reading goes on behind it, so "%zz" stays "%zz".
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// List items are joined with ", ", each escaped and quoted by itself. A QVariantList of one goes
// whole through VariantToString, as "@Variant(...)", because one item without a ',' would read
// back as a single value.
QByteArray EscapeValue(const QVariant& value)
{
    QByteArray out;
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        // No items would leave no text, the same as an empty string; "@Invalid()" reads back as an
        // invalid QVariant, whose toList() is empty.
        if (items.isEmpty())
            return "@Invalid()";
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i != 0)
                out += ", ";
            EscapeString(VariantToString(items.at(i)), out);
        }
        return out;
    }
    EscapeString(VariantToString(value), out);
    return out;
}

// An unquoted ',' decides which result holds the value: a, b is a list of two, while "a, b" in
// quotes is one string.
QVariant ParseValue(QByteArrayView text)
{
    QString single;
    QStringList list;
    if (UnescapeStringList(text, single, list))
        return StringListToVariant(list);
    return StringToVariant(single);
}

// Maps each key path, such as "group/key", to the bytes after its '='. The outer loop looks just
// for headers; the keys between two of them are read in a second pass by readKeys, under the
// section known by then. A key that comes twice keeps its last value.
QMap<QString, QByteArray> ParseFile(QByteArrayView data)
{
    const DialectRules& rules = RulesOf(Dialect::Settings);
    QMap<QString, QByteArray> values;
    QString section;
    // The keys of one section, from its header's line to the next header.
    const auto readKeys = [&](QByteArrayView body) {
        qsizetype pos = 0;
        Line line;
        while (ReadLine(body, rules, pos, line)) {
            if (line.equals < 0)
                continue;
            const QString key = section + UnescapeKey(body.sliced(line.start, line.equals - line.start).trimmed());
            // In "a=12" equals is 1 and length 4, so 2 bytes from index 2 are taken. They stay
            // escaped until ParseValue.
            values.insert(key, body.sliced(line.equals + 1, line.start + line.length - line.equals - 1).toByteArray());
        }
    };
    // Sections are looked for past a BOM, but the keys before the first section are read from the
    // file's very start, as QSettings reads them: a key's UTF-8 loses one BOM, so a second one
    // stays in the first key.
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    qsizetype bodyStart = 0;
    Line line;
    while (ReadLine(data, rules, pos, line)) {
        const auto name = SectionName(data.sliced(line.start, line.length), rules);
        if (!name)
            continue;
        // The lines up to this header belong to the section before it, so they are read before
        // section changes.
        readKeys(data.sliced(bodyStart, line.start - bodyStart));
        // [General] holds the keys without a group; a group really named so stands as "[%General]"
        // and loses just the '%' here.
        if (name->compare("general", Qt::CaseInsensitive) == 0) {
            section.clear();
        } else {
            section = name->compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name->sliced(1))
                                                                          : UnescapeKey(*name);
            section += QLatin1Char('/');
        }
        bodyStart = pos;
    }
    // The last section has no header after it to set off its reading; text without a header is
    // read here whole.
    readKeys(data.sliced(bodyStart));
    return values;
}

// Groups keys by the part before the first '/', and deeper parts stay in the key: "a/b/c" goes
// under [a] as "b\c". The map sorts its sections, so keys without a group, under the empty name,
// come first.
QByteArray FormatFile(const QMap<QString, QByteArray>& values)
{
    QMap<QString, QList<QPair<QString, QByteArray>>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].append({slash < 0 ? it.key() : it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        QByteArray name = EscapeKey(it.key());
        if (name.isEmpty())
            name = "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "[%General]";
        else
            name = '[' + name + ']';
        if (!out.isEmpty())
            out += '\n';
        out += name + '\n';
        // The value is in its escaped form already and must not be escaped again.
        for (const auto& [key, value] : it.value())
            out += EscapeKey(key) + '=' + value + '\n';
    }
    return out;
}

} // namespace IniText
