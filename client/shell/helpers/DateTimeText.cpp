#include "DateTimeText.h"

#include <cstdio>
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

bool ParseDateTimeFields(const QString& text, std::tm& fields)
{
    // Non-Latin characters become '?', which ends the numbers as any other stray character does.
    const QByteArray bytes = text.toLatin1();
    int year, month, day, hour, minute, second;
    if (std::sscanf(bytes.constData(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59)
        return false;
    fields = std::tm{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return true;
}
