#pragma once
// The stored-file cipher of the fax client applied to the editor's working file, and the word to
// the running client that a fax was saved. The cipher is the library's own (the client reads what
// the editor writes and the other way round), the pass phrase the user's log-on id in the same
// code page as the library uses.
#include "StoredCipher.h"

#include <QString>

// The target (written beside it and renamed into place once the disk took every byte) holds the
// cipher text of the source; false, with the target untouched, when the source is missing or
// unreadable or the target cannot be written (reason, when given, then says why).
bool EncryptFaxFile(const QString& source, const QString& target, const QString& userId, QString* reason = nullptr);
// The target holds the plain content of the source; false, target untouched, on a missing
// source, a wrong user id, a damaged file or a failed write, which fault (when given) tells apart.
bool DecryptFaxFile(const QString& source, const QString& target, const QString& userId,
                    DecryptFault* fault = nullptr);
// What the user is told of a stored fax that could not be deciphered into its working copy.
QString WorkCopyFaultText(DecryptFault fault);

// After the working file was saved: a stored fax (/C:1) is enciphered back onto /F, then the
// running client of this user and data folder is told (token /W for a plain file, 0 for a stored
// one) and its answer awaited a short while; no client is no fault. False when the stored fax
// could not be enciphered back: the edit is then only in the working file, g_bStorePending says
// so until a later store succeeds, and reason, when given, says why the write failed.
bool NotifyFaxClient(QString* reason = nullptr);
