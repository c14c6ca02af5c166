// Arbitrary text (UTF-8) as the date-time text of a server record, read as the compose window
// reads a stored fax's times: ParseDateTimeFields and ParseDateTime, in UTC so that every day has
// all its seconds. Fields read are in their ranges; a date the calendar has (before the year
// 10000) reads as the time whose written form holds the same six numbers; a text refused leaves
// the time as it was. Any read outside a buffer, leak, crash or difference is a finding.
#include "DateTimeText.h"
#include "FuzzCheck.h"

#include <QDate>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::tm fields{};
    const bool read = !text.isEmpty() && ParseDateTimeFields(text, fields);
    if (read) {
        check(fields.tm_year >= 0 && fields.tm_mon >= 0 && fields.tm_mon <= 11 && fields.tm_mday >= 1
              && fields.tm_mday <= 31 && fields.tm_hour >= 0 && fields.tm_hour <= 23 && fields.tm_min >= 0
              && fields.tm_min <= 59 && fields.tm_sec >= 0 && fields.tm_sec <= 59 && fields.tm_isdst == -1);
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
