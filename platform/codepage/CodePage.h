#pragma once
// The multibyte text of the protocol and of stored digests is in a Windows code page; the programs
// keep all text as UTF-16. Windows derives its "ANSI code page" and default language id from the
// system locale; here both come from the POSIX locale's language and territory, so that a Chinese
// desktop produces the same bytes as the other clients of the same server.
#include <QString>
#include <cstddef>
#include <string>

namespace CodePage {

// Code page numbers used by name elsewhere.
constexpr unsigned int kGbk = 936;
constexpr unsigned int kBig5 = 950;
constexpr unsigned int kWestern = 1252;
constexpr unsigned int kUtf8 = 65001;

// The locale name of the running process as a program sees it: the first non-empty of
// LC_ALL, LC_CTYPE and LANG ("" when none is set, which means the C locale).
std::string currentLocaleName();

// The Windows ANSI code page of a locale name such as "zh_CN.UTF-8" or "ru_RU@euro"
// (C, POSIX, empty and unknown languages give 1252).
unsigned int ansiCodePageForLocale(const std::string& localeName);
unsigned int systemAnsiCodePage();

// The Windows language id of a locale name (zh_TW -> 1028, zh_CN -> 2052, en_US -> 1033;
// C, POSIX, empty and unknown languages give 1033).
unsigned short langIdForLocale(const std::string& localeName);
unsigned short systemDefaultLangId();

// The code page of all multibyte text on the wire: 936 when the default language id is 1028,
// otherwise the ANSI code page.
unsigned int wireCodePageForLocale(const std::string& localeName);
unsigned int wireCodePage();

// The iconv name of a code page, or nullptr when the code page is not supported.
const char* iconvName(unsigned int codePage);

// Strict conversions, for texts that must stay exact (a password behind a digest, a log-on id,
// a file name, a pass phrase): a character that the target cannot represent, an invalid byte
// sequence or an unsupported code page gives false and an empty result, never a partial text.
bool toMultiByte(const QString& text, unsigned int codePage, std::string& out);
bool toWide(const char* data, size_t len, unsigned int codePage, QString& out);

// Conversions as the other clients of the server make them, for every other text: a character
// the code page cannot hold becomes '?', an invalid or cut-off byte sequence becomes U+FFFD, and
// the rest of the text is kept, so a text is never lost whole for one character. The result is
// true when nothing had to be replaced (an unsupported code page gives false and an empty text;
// every wire code page is supported).
bool toMultiByteReplacing(const QString& text, unsigned int codePage, std::string& out);
bool toWideReplacing(const char* data, size_t len, unsigned int codePage, QString& out);

} // namespace CodePage
