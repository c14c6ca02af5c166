#pragma once
// Questions the fax list and the reading window ask of the user's tables.
#include <QString>

// True when folder is ancestor or lies anywhere below it in the folder table. A folder missing
// from the table on the way up ends the walk with false, and so does a walk longer than the
// table (parent ids that form a cycle).
bool IsFolderInside(int folder, int ancestor);
// True when the number, trimmed, equals the trimmed number of a block-list entry (exactly).
bool IsNumberBlocked(const QString& number);
