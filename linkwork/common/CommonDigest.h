#pragma once
// Digests as lower-case hexadecimal text, the password digest, and the hexadecimal digit pairs
// of stored-text escaping.
#include <QChar>
#include <QString>

// The 16 bytes in order, two lower-case hexadecimal digits each: 32 characters.
QString DigestToHex(const unsigned char digest[16]);
// The password digest: DigestToHex of the MD5 of the text's bytes in the wire code page
// (CWcsMbsConvert), without a terminator. When the text cannot be converted to that code page
// the result is empty (never the digest of nothing) and ok is false; so it is when the cipher
// module that computes the digest cannot be loaded.
QString MD5String(const QString& text, bool& ok);
QString MD5String(const QString& text);
// Whether the cipher module that computes every digest and cipher can be had (loading it on the
// first call): what tells a missing part of the installation apart from a text the code page
// cannot carry or a wrong password.
bool CipherModuleLoaded();
// The cipher module's file name, as it is looked for beside the program.
QString CipherModuleFile();
// When the cipher module is there but lacks a function: that function's name; else empty.
QString CipherModuleMissingFunction();
// The byte whose high four bits are the value of high and low four bits the value of low, where
// '1'-'9' count 1-9, 'A'-'F' count 10-15 and every other character (lower case too) counts 0.
unsigned char HexDigitValue(QChar low, QChar high);
