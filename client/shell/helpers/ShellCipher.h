#pragma once
// The client's entry points to the library's stored-file cipher for texts, and to seal files.
// The rest is the library's, called as it is: the file cipher (StoredCipher.h: EncryptFile
// rewrites a file as cipher text, DecryptFileTo writes the plain copy; both replace their target
// only when complete), its byte steps (EncryptText, DecryptText), the password digest
// (CommonDigest.h: MD5String, DigestToHex) and the stored-text escaping (Utf8Escapes.h:
// EncodeUtf8Escapes).
#include "StoredCipher.h"

#include <QString>

// The cipher text (upper-case hexadecimal) of plain under the pass phrase; both texts go in as
// bytes of the system code page and must convert exactly. False, out unchanged, otherwise.
bool EncryptStringWithPass(QString& out, const QString& plain, const QString& passphrase);
// The plain text of cipher (either case of hexadecimal digits); false, out unchanged, on a wrong
// pass phrase, damaged text or a failed code check.
bool DecryptStringWithPass(QString& out, const QString& cipher, const QString& passphrase);
// The password kept in a seal file; empty when the file cannot be read.
QString GetBadgeFilePassword(const QString& path);
// A plain copy of a stored file, deciphered with the logged-on user's log-on id into a new file
// of the private temporary folder whose name ends in extension (empty, or with its '.'). The
// copy's path; empty, with nothing left behind, when no file can be made there or the stored
// file does not decipher (missing, damaged, or not enciphered at all). fault, when given, says
// why: Target when the copy could not be written (no room in the temporary folder).
QString DecipherStoredFile(const QString& stored, const QString& extension, DecryptFault* fault = nullptr);
// The seal file's picture written to a new file in the private temporary folder, and its
// password into password. The picture's path; empty (password unchanged) when the seal file
// cannot be read or the picture cannot be written.
QString ExtractBadgeImage(const QString& path, QString& password);
