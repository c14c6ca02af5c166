#include "CINIRW.h"

#include "CheckedSaveFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Located {
    int sectionLine = -1;   // the "[section]" line, -1 when absent
    int keyLine = -1;       // the key's line in that section, -1 when absent
    int lastLine = -1;      // the section's last key line (or its header line)
};

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSectionLine(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'));
}

QString SectionName(const QString& trimmed)
{
    return trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
}

Located Locate(const QStringList& lines, const QString& section, const QString& key)
{
    Located at;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (IsSectionLine(trimmed)) {
            if (at.sectionLine >= 0)
                break;
            if (SectionName(trimmed).compare(section.trimmed(), Qt::CaseInsensitive) == 0)
                at.sectionLine = at.lastLine = i;
            continue;
        }
        if (at.sectionLine < 0 || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        const int eq = trimmed.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        at.lastLine = i;
        if (at.keyLine < 0 && trimmed.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            at.keyLine = i;
    }
    return at;
}

QString Unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool FitsOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

// Whether the value can stand on its line under its section and key.
bool Fits(const CINIRW::Value& v)
{
    return !v.section.trimmed().isEmpty() && !v.key.trimmed().isEmpty() && FitsOneLine(v.section)
        && !v.section.contains(QLatin1Char(']')) && FitsOneLine(v.key) && !v.key.contains(QLatin1Char('='))
        && !v.key.trimmed().startsWith(QLatin1Char('[')) && !v.key.trimmed().startsWith(QLatin1Char(';'))
        && FitsOneLine(v.value);
}

// The value put into the lines of the file: over the key's line, at the end of its section, or in
// a new section at the end.
void Put(QStringList& lines, const CINIRW::Value& v)
{
    const Located at = Locate(lines, v.section, v.key);
    const QString entry = v.key.trimmed() + QLatin1Char('=') + v.value;
    if (at.keyLine >= 0) {
        lines[at.keyLine] = entry;
    } else if (at.sectionLine >= 0) {
        lines.insert(at.lastLine + 1, entry);
    } else {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + v.section.trimmed() + QLatin1Char(']'));
        lines.append(entry);
    }
}

} // namespace

QString CINIRW::GetString(const QString& section, const QString& key, const QString& def) const
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return def;
    const QStringList lines = ReadLines(m_pathName);
    const Located at = Locate(lines, section, key);
    if (at.keyLine < 0)
        return def;
    const QString& line = lines[at.keyLine];
    return Unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1));
}

bool CINIRW::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteStrings({{section, key, value}});
}

bool CINIRW::WriteStrings(const std::vector<Value>& values, QString* reason)
{
    if (m_pathName.isEmpty())
        return false;
    QStringList lines = ReadLines(m_pathName);
    bool all = true;
    int taken = 0;
    for (const Value& v : values) {
        if (!Fits(v)) {
            all = false;
            continue;
        }
        Put(lines, v);
        ++taken;
    }
    if (taken == 0)
        return false;
    return WriteFileWhole(m_pathName, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), reason) && all;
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
        if (digit >= radix)
            break;
        value = value * quint64(radix) + quint64(digit);
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    quint32 result = quint32(value);
    if (negative && !overflow)
        result = quint32(0u - result);
    return int(result);
}

QString CINIRW::FormatInt(int value, int radix)
{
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
