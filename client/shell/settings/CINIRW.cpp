/*
 * Reads and writes single INI values as text and converts numbers to and from that text. A lookup
 * loads the file and lets IniText find the key; the numeric getters put the parsers on top of
 * GetString. Writes end in WriteStrings, which edits the text in memory and hands the result to
 * WriteFileWhole. No content is kept between calls, only the path.
 */
#include "CINIRW.h"

#include "CheckedSaveFile.h"
#include "IniText.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QByteArray ReadFile(const QString& path)
{
    // A file that cannot be opened reads as empty text, so a lookup in it ends in the caller's
    // default.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString CINIRW::GetString(const QString& section, const QString& key, const QString& def) const
{
    return IniText::FindProfileValue(ReadFile(m_pathName), section, key).value_or(def);
}

bool CINIRW::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteStrings({{section, key, value}});
}

bool CINIRW::WriteStrings(const std::vector<Value>& values, QString* reason)
{
    if (m_pathName.isEmpty())
        return false;
    int taken = 0;
    const QByteArray text = IniText::PutProfileValues(ReadFile(m_pathName), values, &taken);
    // When no value was accepted the file is left alone. When two of three were, those two are
    // written and the result is still false.
    if (taken == 0)
        return false;
    return WriteFileWhole(m_pathName, text, reason) && taken == int(values.size());
}

int CINIRW::ParseInt(const QString& text, int radix)
{
    if (radix != 2 && radix != 8 && radix != 16)
        radix = 10;
    // As the C library's strtoul on a 32-bit unsigned long: blanks, a sign, "0x" in radix 16,
    // digits up to the first that does not belong; an overflow gives the largest value and a
    // minus sign negates modulo 2^32.
    const QString head = text.left(64);
    int i = 0;
    while (i < head.size() && head[i].isSpace())
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == QLatin1Char('+') || head[i] == QLatin1Char('-')))
        negative = head[i++] == QLatin1Char('-');
    const auto isHexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    // The prefix is skipped only when a hexadecimal digit follows it: "0x1F" gives 31, while "0xg"
    // stops at the x and gives 0.
    if (radix == 16 && i + 2 < head.size() && head[i] == QLatin1Char('0')
        && (head[i + 1] == QLatin1Char('x') || head[i + 1] == QLatin1Char('X')) && isHexDigit(head[i + 2]))
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < head.size(); ++i) {
        const char16_t c = head[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        else
            break;
        // A digit too large for the radix ends the number, so "129" in radix 8 reads as octal 12,
        // which is 10.
        if (digit >= radix)
            break;
        value = value * quint64(radix) + quint64(digit);
        // Clamping at every step keeps the next multiplication well inside 64 bits, however many
        // digits follow.
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    quint32 result = quint32(value);
    // "-1" becomes 0xFFFFFFFF here and returns as -1. After an overflow the sign is ignored, and
    // the largest value also returns as -1.
    if (negative && !overflow)
        result = quint32(0u - result);
    return int(result);
}

QString CINIRW::FormatInt(int value, int radix)
{
    // Radixes 2, 8 and 16 write the 32-bit pattern without a sign: -1 in radix 16 is "FFFFFFFF",
    // which ParseInt turns back into -1.
    switch (radix) {
    case 2: return QString::number(quint32(value), 2);
    case 8: return QString::number(quint32(value), 8);
    case 16: return QString::number(quint32(value), 16).toUpper();
    default: return QString::number(value);
    }
}

int CINIRW::GetInt(const QString& section, const QString& key, int def, int radix) const
{
    const QString text = GetString(section, key);
    // Only absent or empty text gives def; text without leading digits, such as "abc", gives 0.
    return text.isEmpty() ? def : ParseInt(text, radix);
}

bool CINIRW::WriteInt(const QString& section, const QString& key, int value, int radix)
{
    return WriteString(section, key, FormatInt(value, radix));
}

double CINIRW::ParseDouble(const QString& text)
{
    // As the C library's strtod in the C locale: blanks, a sign, digits with at most one point,
    // an exponent only when digits follow it; the longest such start counts, nothing gives 0.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text.left(64));
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

double CINIRW::GetDouble(const QString& section, const QString& key, double def) const
{
    const QString text = GetString(section, key);
    return text.isEmpty() ? def : ParseDouble(text);
}
