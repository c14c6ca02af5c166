/*
 * Splits a command line into a map of lower-case keys and their values in one pass from left to
 * right. Parse finds a switch, reads its key, then its value if a ':' follows, and goes on behind
 * it; the lookups lower the case of the key they are given, so "F" and "f" are the same.
 */
#include "CCmdLineParser.h"

namespace {

bool IsSwitch(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/');
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(':');
}

} // namespace

void CCmdLineParser::Insert(const QString& key, const QString& value)
{
    // A key without value maps to an empty text, never a null one: null means "no such key".
    m_mapValues.emplace(key.toLower(), value.isNull() ? QStringLiteral("") : value);
}

void CCmdLineParser::Parse(const QString& cmdLine)
{
    m_mapValues.clear();
    m_strCmdLine = cmdLine;
    const QString& text = m_strCmdLine;
    const int n = int(text.size());
    int pos = 0;
    while (pos < n) {
        int sw = pos;
        while (sw < n && !IsSwitch(text[sw]))
            ++sw;
        // No switch is left, or only a lone one as the last character, which has no key.
        if (sw >= n - 1)
            return;
        const int keyStart = sw + 1;
        int sep = keyStart;
        while (sep < n && !IsSeparator(text[sep]))
            ++sep;
        if (sep >= n) {
            Insert(text.mid(keyStart), QString());
            return;
        }
        // A ':' at the very end counts as a key without value, which also keeps valueStart below
        // inside the text.
        if (text[sep] == QLatin1Char(' ') || sep == n - 1) {
            if (sep > keyStart)
                Insert(text.mid(keyStart, sep - keyStart), QString());
            pos = sep + 1;
            continue;
        }
        const QString key = text.mid(keyStart, sep - keyStart);
        int valueStart = sep + 1;
        int valueEnd;
        if (text[valueStart] == QLatin1Char('"')) {
            ++valueStart;
            valueEnd = int(text.indexOf(QLatin1Char('"'), valueStart));
        } else {
            // Only a blank followed by '/' ends an unquoted value, not one followed by '-': "/S:a
            // -n:5" gives the key "s" the value "a -n:5".
            valueEnd = int(text.indexOf(QLatin1String(" /"), valueStart));
        }
        if (valueEnd < 0)
            valueEnd = n;
        // The value of an empty key, as in "/:x", is passed over but not stored.
        if (!key.isEmpty())
            Insert(key, text.mid(valueStart, valueEnd - valueStart));
        if (valueEnd >= n)
            return;
        pos = valueEnd + 1;
    }
}

bool CCmdLineParser::HasKey(const QString& key) const
{
    return m_mapValues.count(key.toLower()) != 0;
}

bool CCmdLineParser::HasValue(const QString& key) const
{
    // For "/F:" HasKey is true and HasValue false, since the key is stored with an empty text.
    const auto it = m_mapValues.find(key.toLower());
    return it != m_mapValues.end() && !it->second.isEmpty();
}

QString CCmdLineParser::GetValue(const QString& key) const
{
    const auto it = m_mapValues.find(key.toLower());
    return it != m_mapValues.end() ? it->second : QString();
}
