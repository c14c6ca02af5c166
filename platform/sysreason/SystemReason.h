#pragma once
// Why the system or the database refused a step, in the user's words. The C library words its
// reasons by the locale: in the language of its messages and the code page of its character
// classification, which the client sets to the language's old code page (GBK for Chinese), so
// that its bytes came out garbled, or in English inside a Chinese sentence; the database engine
// words its own in English. Every reason shown to a user is taken from here instead.
#include <QString>

class QFileDevice;

// This system's own text for the system's error number (errno): one for each error a user meets
// (权限被拒绝, 只读文件系统, 设备上没有空间, ...); any other is named by its symbol and number.
// Empty for 0.
QString SystemReason(int errorNumber);

// Why a Qt file operation failed. Qt keeps only a text, worded from the system's error number
// (in English for a few, in the C library's words for the rest): the number is found again and
// said as SystemReason says it, also after the step Qt names before it ("execve: ..."). A text of
// Qt's own that names no system error stays as it is.
QString FileReason(const QString& qtErrorText);
QString FileReason(const QFileDevice& file);
// The system's error number that Qt worded as qtErrorText (or SystemReason did); 0 for a text
// of Qt's own.
int FileErrorNumber(const QString& qtErrorText);

// The database engine's result code (its primary code in the low byte; 0 for a refusal of the
// program's database layer itself) and the system's error number behind it (0 when none): the
// engine's refusal in the user's words, with the system's reason beside it when there is one.
QString DatabaseReason(int resultCode, int systemError);
