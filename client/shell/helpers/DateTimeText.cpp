#include "DateTimeText.h"

#include <algorithm>
#include <climits>
#include <ctime>

QString FormatDateTime(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool ParseDateTime(const QString& text, QDateTime& time)
{
    if (text.isEmpty()) {
        time = QDateTime::currentDateTime();
        return true;
    }
    std::tm fields = {};
    if (!ParseDateTimeFields(text, fields))
        return false;
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == std::time_t(-1))
        return false;
    time = QDateTime::fromSecsSinceEpoch(seconds);
    return true;
}

namespace {

// What the C library's %d skips before a number.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number of the text as %d reads it (blanks skipped, an optional sign, the digits), moving
// past it. Its size is held only up to one past the int range, so a number of any length keeps
// its place out of every field's range instead of wrapping into it.
bool ReadNumber(const char*& at, long long& value)
{
    constexpr long long kBeyond = static_cast<long long>(INT_MAX) + 1;
    while (IsBlank(*at))
        ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    if (*at < '0' || *at > '9')
        return false;
    long long size = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        size = std::min(size * 10 + (*at - '0'), kBeyond);
    value = negative ? -size : size;
    return true;
}

bool ReadSeparator(const char*& at, char separator)
{
    if (*at != separator)
        return false;
    ++at;
    return true;
}

} // namespace

bool ParseDateTimeFields(const QString& text, std::tm& fields)
{
    // Non-Latin characters become '?', which ends the numbers as any other stray character does.
    const QByteArray bytes = text.toLatin1();
    const char* at = bytes.constData();
    long long year, month, day, hour, minute, second;
    // "Y-M-D h:m:s": the blank between date and time may be any run of blanks, or none, as the
    // numbers themselves skip blanks before them.
    if (!ReadNumber(at, year) || !ReadSeparator(at, '-') || !ReadNumber(at, month) || !ReadSeparator(at, '-')
        || !ReadNumber(at, day) || !ReadNumber(at, hour) || !ReadSeparator(at, ':') || !ReadNumber(at, minute)
        || !ReadSeparator(at, ':') || !ReadNumber(at, second))
        return false;
    if (year < 1900 || year > INT_MAX || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    fields = std::tm{};
    fields.tm_year = int(year - 1900);
    fields.tm_mon = int(month - 1);
    fields.tm_mday = int(day);
    fields.tm_hour = int(hour);
    fields.tm_min = int(minute);
    fields.tm_sec = int(second);
    fields.tm_isdst = -1;
    return true;
}
