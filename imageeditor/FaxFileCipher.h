#pragma once
// The stored-file cipher of the fax client applied to the editor's working file, and the word to
// the running client that a fax was saved. The cipher is the library's own (the client reads what
// the editor writes and the other way round), the pass phrase the user's log-on id in the same
// code page as the library uses.
#include "StoredCipher.h"

#include <QByteArray>
#include <QString>

// The target (written beside it and renamed into place once the disk took every byte) holds the
// cipher text of the source; false, with the target untouched, when the source is missing or
// unreadable or the target cannot be written (reason, when given, then says why). digest, when
// given, gets StoredFaxDigest of what was written.
bool EncryptFaxFile(const QString& source, const QString& target, const QString& userId, QString* reason = nullptr,
                    QByteArray* digest = nullptr);
// The target holds the plain content of the source; false, target untouched, when it does not,
// and then why (when given) tells the user what is wrong: the source is missing or cannot be read
// (the system's reason), it does not decipher with the user's id (damaged, or another user's),
// the copy cannot be written, memory ran out, or the cipher module is missing or lacks a function.
bool DecryptFaxFile(const QString& source, const QString& target, const QString& userId, QString* why = nullptr);
// What the user is told of a stored fax that could not be deciphered into its working copy for
// the fault.
QString WorkCopyFaultText(DecryptFault fault);
// What the user is told of a stored fax that has no working copy because the temporary folder
// for it could not be made: the folder concerned and the system's reason.
QString TempFolderFaultText(const QString& folder, const QString& reason);

// The digest of a stored fax's bytes (empty when it cannot be read): a fax written again by anyone
// (another editor window on it, the client) is enciphered anew and so has another one.
QByteArray StoredFaxDigest(const QString& path);
// Whether the stored fax (/F) of the working copy holds what another writer stored since this
// editor deciphered it or last enciphered an edit onto it: a save would replace that.
bool StoredFaxWrittenElsewhere();

// After the working file was saved: a stored fax (/C:1) is enciphered back onto /F, then the
// running client of this user and data folder is told (token /W for a plain file, 0 for a stored
// one) and its answer awaited a short while; no client is no fault. False when the stored fax
// could not be enciphered back: the edit is then only in the working file, g_bStorePending says
// so until a later store succeeds, and reason, when given, says why the write failed. A stored
// fax that is gone (deleted with its record) is not made anew: that is a failure too.
bool NotifyFaxClient(QString* reason = nullptr);
