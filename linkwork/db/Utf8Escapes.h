#pragma once
// The stored form of every text in the local database: ASCII stays as it is, '=' and every
// other character become "=XX" escapes of their UTF-8 bytes. Statements therefore carry only
// 7-bit text, and the stored data reads the same whatever the system's code page.
#include <QString>

// Text up to its first NUL, as the stored form. Each UTF-16 unit is escaped on its own (a
// surrogate becomes a three-byte group), so no group of four or more bytes is ever written.
QString EncodeUtf8Escapes(const QString& text);

// The stored form read back. Damaged input never fails: a group cut off at the end stops the
// decoding, a first byte that starts no group loses only its '=', a group of four to six
// escapes (never written by the encoder) becomes U+FFFD.
QString DecodeUtf8Escapes(const QString& stored);
