#include "IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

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
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
        return QStringLiteral("@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')');
    }
    }
}

QVariant StringToVariant(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant("))) {
            QByteArray bytes = QStringView(text).sliced(9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

void EscapeString(const QString& text, QByteArray& out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // The byte forms hold Latin-1 bytes: those above 0x7e are escaped, not encoded.
    const bool encode = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    const qsizetype start = out.size();
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qch : text) {
        const uint ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // "\x1" followed by "f" would read back as one escape "\x1f".
        if (escapeNextIfDigit && IsHexDigit(ch)) {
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
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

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
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != '\\' && text.at(j) != '"' && text.at(j) != ',')
                ++j;
            single += fromUtf8(text.sliced(i, j - i));
            i = j;
        }
    }
    if (!currentQuoted && !endedInEscape)
        ChopTrailingSpaces(single, chopLimit);
    if (isList)
        list.append(single);
    return isList;
}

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

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// One logical line from pos on: a line break or a ';' inside quotes, or after a '\', does not end
// it. A ';' at a line's start makes the line a comment. False when no line is left.
bool ReadLine(QByteArrayView data, qsizetype& pos, qsizetype& lineStart, qsizetype& lineLen, qsizetype& equalsPos)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && IsSpace(data.at(lineStart)))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        const char ch = data.at(i);
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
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
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && IsSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

} // namespace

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

QByteArray EscapeValue(const QVariant& value)
{
    QByteArray out;
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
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

QVariant ParseValue(QByteArrayView text)
{
    QString single;
    QStringList list;
    if (UnescapeStringList(text, single, list))
        return StringListToVariant(list);
    return StringToVariant(single);
}

QMap<QString, QByteArray> ParseFile(QByteArrayView data)
{
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    QMap<QString, QByteArray> values;
    QString section;
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    while (ReadLine(data, pos, lineStart, lineLen, equalsPos)) {
        const QByteArrayView line = data.sliced(lineStart, lineLen);
        if (line.startsWith('[')) {
            qsizetype close = line.indexOf(']');
            if (close < 0)
                close = line.size();
            const QByteArrayView name = line.first(close).sliced(1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                            : UnescapeKey(name);
                section += QLatin1Char('/');
            }
            continue;
        }
        if (equalsPos < 0)
            continue;
        qsizetype keyEnd = equalsPos;
        while (keyEnd > lineStart && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString key = section + UnescapeKey(data.sliced(lineStart, keyEnd - lineStart));
        values.insert(key, data.sliced(equalsPos + 1, lineStart + lineLen - equalsPos - 1).toByteArray());
    }
    return values;
}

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
        for (const auto& [key, value] : it.value())
            out += EscapeKey(key) + '=' + value + '\n';
    }
    return out;
}

} // namespace IniText
