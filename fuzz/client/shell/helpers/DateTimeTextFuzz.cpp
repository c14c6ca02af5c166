// Arbitrary text (UTF-8) as the date-time text of a server record, read as the compose window
// reads a stored fax's times: ParseDateTimeFields and ParseDateTime, in UTC so that every day has
// all its seconds. The six numbers are found in the text here by a reading of its own, each with
// its whole run of digits: the text is read exactly when all six are in their fields' ranges, and
// the fields read are those numbers; a date the calendar has (before the year 10000) reads as the
// time whose written form holds the same six numbers; a text refused leaves the time as it was.
// Any read outside a buffer, leak, crash or difference is a finding.
#include "DateTimeText.h"
#include "FuzzCheck.h"

#include <QDate>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

namespace {

// The field value a run of digits with its sign stands for, or nothing when it lies past
// [low, high]: told from the digits themselves, so that no size wraps.
bool InRange(const QString& number, long long low, long long high, long long& value)
{
    QString digits = number;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Every range here fits in ten digits.
    if (digits.size() > 10)
        return false;
    value = digits.toLongLong() * (negative ? -1 : 1);
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::tm fields{};
    const bool read = !text.isEmpty() && ParseDateTimeFields(text, fields);
    {
        // The text up to its first NUL, as the reading sees it, in its Latin-1 form; the blanks are
        // those the C library skips before a number.
        const QString seen = QString::fromLatin1(text.toLatin1().constData());
        static const QRegularExpression form(QStringLiteral(
            "^[ \\t\\n\\v\\f\\r]*([+-]?[0-9]++)-[ \\t\\n\\v\\f\\r]*([+-]?[0-9]++)-[ \\t\\n\\v\\f\\r]*([+-]?[0-9]++)"
            "[ \\t\\n\\v\\f\\r]*([+-]?[0-9]++):[ \\t\\n\\v\\f\\r]*([+-]?[0-9]++):[ \\t\\n\\v\\f\\r]*([+-]?[0-9]++)"));
        const QRegularExpressionMatch match = form.match(seen);
        const long long ranges[6][2] = {{1900, 2147483647}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
        long long numbers[6] = {};
        bool inRange = match.hasMatch();
        for (int i = 0; inRange && i < 6; ++i)
            inRange = InRange(match.captured(i + 1), ranges[i][0], ranges[i][1], numbers[i]);
        check(read == (!text.isEmpty() && inRange));
        if (read) {
            check(fields.tm_year + 1900LL == numbers[0] && fields.tm_mon + 1 == numbers[1]
                  && fields.tm_mday == numbers[2] && fields.tm_hour == numbers[3] && fields.tm_min == numbers[4]
                  && fields.tm_sec == numbers[5] && fields.tm_isdst == -1);
        }
    }
    const QDateTime before(QDate(2001, 2, 3), QTime(4, 5, 6));
    QDateTime time = before;
    const bool parsed = ParseDateTime(text, time);
    if (text.isEmpty()) {
        check(parsed && time.isValid());
        return 0;
    }
    if (!read) {
        check(!parsed && time == before);
        return 0;
    }
    const int year = fields.tm_year + 1900;
    if (parsed && year <= 9999 && QDate::isValid(year, fields.tm_mon + 1, fields.tm_mday)) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", year, fields.tm_mon + 1,
                      fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
        check(FormatDateTime(time) == QLatin1String(expected));
    }
    if (!parsed)
        check(time == before);
    return 0;
}
