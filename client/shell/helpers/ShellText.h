#pragma once
// Text tests and dialling-code look-ups of the client. The list and character operations the
// client needs beyond these are the library's (CommonText.h: SplitString, SplitStringBy,
// IsNumberText with extra characters, TypeToCode, CodeToType, JoinWithBar) or Qt's own
// (QString::remove, replace, count, contains; QRect::contains for a point inside or on an edge).
#include "Records.h"

#include <QString>
#include <QStringList>

#include <vector>

// True when the last character that is not a blank (U+0020) is ch, or the text is empty; false
// for blanks alone.
bool EndsWithChar(const QString& text, QChar ch);
// Index of the first row whose (non-empty) code begins the number; -1 when none (a shorter code
// listed before a longer one hides it).
int FindInternalCode(const std::vector<InternalCode_s>& codes, const QString& number);
int FindInternationalCode(const std::vector<InternationalCode_s>& codes, const QString& number);

// The name filters of a file dialog from a filter text of "description|patterns|" pairs ending
// in "||": one "description (patterns)" each (a description that already ends with its patterns
// in parentheses keeps them once); the pattern "*.*" becomes "*", every file.
QStringList FileFilterToNameFilters(const QString& filter);
