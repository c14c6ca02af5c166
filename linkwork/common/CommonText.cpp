/*
 * Cuts texts into lists and joins them again, and checks and converts number texts and two-digit
 * codes. The two splitting functions empty the caller's list and then share one loop, differing
 * only in how the next delimiter is found. No state is kept between calls.
 */
#include "CommonText.h"

#include <climits>

namespace {

// findNext(from) gives the index of the next delimiter at or after from, or a negative number when
// there is none. "a||b" split at '|' gives "a" and "b", or "a", "" and "b" with keepEmpty.
template <typename FindNext>
void splitWith(const QString& text, QStringList& out, bool keepEmpty, FindNext findNext)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = findNext(start);
        const QString item = at < 0 ? text.mid(start) : text.mid(start, at - start);
        if (keepEmpty || !item.isEmpty())
            out.append(item);
        if (at < 0)
            return;
        // A delimiter is one character long. When it ends the text, start becomes the text's size
        // and one more round adds the empty last piece, if those are kept.
        start = at + 1;
    }
}

} // namespace

void SplitString(const QString& text, QStringList& out, QChar delimiter, bool keepEmpty)
{
    out.clear();
    splitWith(text, out, keepEmpty, [&](qsizetype from) { return text.indexOf(delimiter, from); });
}

void SplitStringBy(const QString& text, QStringList& out, const char16_t* delimiters, bool keepEmpty)
{
    out.clear();
    if (!delimiters)
        return;
    const QString set = QString::fromUtf16(delimiters);
    splitWith(text, out, keepEmpty, [&](qsizetype from) {
        for (qsizetype i = from; i < text.size(); i++)
            if (set.contains(text.at(i)))
                return i;
        return qsizetype(-1);
    });
}

QString RemoveSpaces(const QString& text)
{
    QString copy = text;
    copy.remove(QLatin1Char(' '));
    return copy;
}

void SubtractStrings(QStringList& out, const QStringList& from, const QStringList& except)
{
    // Both sides are trimmed before they are compared, so " a" in except also removes "a " from
    // from.
    QStringList trimmedExcept;
    trimmedExcept.reserve(except.size());
    for (const QString& e : except)
        trimmedExcept.append(e.trimmed());
    // Built aside so that out may be the same list as from or except.
    QStringList result;
    for (const QString& f : from) {
        const QString item = f.trimmed();
        if (!trimmedExcept.contains(item))
            result.append(item);
    }
    out = result;
}

bool IsNumberText(const QString& text, const QString& extra)
{
    const qsizetype n = text.size();
    if (n == 0)
        return false;
    bool pointSeen = false;
    bool exponentSeen = false;
    for (qsizetype i = 0; i < n; i++) {
        const char16_t c = text.at(i).unicode();
        if (i == 0 && (c == u'+' || c == u'-')) {
            if (n == 1)
                return false;
            continue;
        }
        // Tested before the point and the exponent letter, so a character in extra may occur any
        // number of times and is not counted as either.
        if ((c >= u'0' && c <= u'9') || extra.contains(QChar(c)))
            continue;
        if (!pointSeen && c == u'.') {
            if (n == 1)
                return false;
            pointSeen = true;
            continue;
        }
        if (!exponentSeen) {
            // An exponent letter needs something on both sides: "1e5" passes, "e5" and "5e" do
            // not.
            if ((c == u'E' || c == u'e') && i != 0 && i != n - 1) {
                exponentSeen = true;
                continue;
            }
            return false;
        }
        // Reached only after an exponent letter: "1e-5" passes, while "1-5" was refused above and
        // the second letter of "1e5e" fails here.
        if (c != u'+' && c != u'-')
            return false;
    }
    return true;
}

QString JoinWithBar(const QStringList& items)
{
    QString joined;
    for (const QString& item : items) {
        if (!joined.isEmpty())
            joined += QLatin1Char('|');
        joined += item;
    }
    return joined;
}

int ReadLeadingInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isBlank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
    };
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Once the value is past INT_MAX + 1 further digits are read but no longer added, so it
        // stays below about 21.5 thousand million and cannot overflow. Going one past INT_MAX lets
        // "-2147483648" come out exactly.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

QString TypeToCode(int n)
{
    if (n < 0 || n > 15)
        return QString();
    return QString::asprintf("%02d", n);
}

int CodeToType(const QString& code)
{
    if (code.size() != 2)
        return -1;
    // Checked digit by digit, so a sign or a blank is refused. "07" gives 0 * 10 + 7 = 7; "16" has
    // two digits but fails the range test below.
    const char16_t hi = code.at(0).unicode(), lo = code.at(1).unicode();
    if (hi < u'0' || hi > u'9' || lo < u'0' || lo > u'9')
        return -1;
    const int n = (hi - u'0') * 10 + (lo - u'0');
    return n <= 15 ? n : -1;
}
