#pragma once
// The text form of the times in fax records: "2010-03-07 09:05:00" in local time.
#include <QDateTime>
#include <QString>

#include <ctime>

// "YYYY-MM-DD hh:mm:ss" of the time in local time.
QString FormatDateTime(const QDateTime& time);
// Reads "Y-M-D h:m:s" (leading zeros optional, text after the seconds ignored) as local time, the
// system deciding daylight-saving time; an empty text gives the current time. False, with time
// unchanged, when the text does not give all six numbers, a field is out of range (year before
// 1900, month 1-12, day 1-31, hour 0-23, minute and second 0-59) or the system cannot convert it.
// A number counts at its full size however many digits it has: past its field's range it is
// refused, never wrapped into it.
bool ParseDateTime(const QString& text, QDateTime& time);
// The same reading of a non-empty text without the conversion: the six fields as written, after
// the same checks (fields from tm_year as the year less 1900 to tm_sec; daylight saving unknown).
bool ParseDateTimeFields(const QString& text, std::tm& fields);
