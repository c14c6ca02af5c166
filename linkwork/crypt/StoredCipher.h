#pragma once

// Pass-phrase encryption with message authentication (DES-EDE2/CBC, SHA-1 key derivation,
// HMAC-SHA1; the construction older Crypto++ releases called DefaultEncryptorWithMAC), stored as
// upper-case hexadecimal text. The client program and the image editor read and write the same
// form, so the construction and the text form must never change.

#include <QString>

#include <string>

// Encrypts length bytes at data under the multibyte pass phrase (up to its terminating zero).
// False when the cipher fails; out is then unchanged.
bool EncryptText(const char* passphrase, const void* data, int length, std::string& out);

// Decrypts length bytes of hexadecimal text into the plain bytes (which may hold zeros). False on
// a wrong pass phrase, damaged or foreign text, a failed code check or no cipher module; out is
// then unchanged.
bool DecryptText(const void* text, int length, const char* passphrase, std::string& out);

// Replaces the content of the file at path by its encrypted text. The old content stays in place
// until the new one has reached the disk whole. True when the file was rewritten; reason, when
// given, says why a write failed.
bool EncryptFile(const QString& path, const QString& passphrase, QString* reason = nullptr);

// Why DecryptFileTo failed: the callers that retry tell the source's fault, which stays, from
// local trouble, which passes.
enum class DecryptFault {
    None,
    Source,        // missing, unreadable, or not deciphered with the pass phrase
    OutOfMemory,
    Target,        // the plain copy could not be written
    NoCipher,      // the cipher module could not be loaded (the file is not at fault)
};

// Writes the plain content of the encrypted file source into target; source is only read, and
// target keeps its previous content (or stays absent) whenever this fails. fault, when given,
// says why.
bool DecryptFileTo(const QString& source, const QString& target, const QString& passphrase,
                   DecryptFault* fault = nullptr);
