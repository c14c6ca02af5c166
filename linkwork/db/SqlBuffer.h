#pragma once
// Statement texts of the table classes. A statement is built with FormatSql into the function's
// own SqlBuffer; numbers enter with %d, texts only through SqlText (escaped and quoted), names
// are the tables' own. Floating-point values are bound as parameters instead, so the locale
// never decides between "2.5" and "2,5".
#include <QString>

#include <memory>
#include <string>

class SqlBuffer
{
public:
    SqlBuffer() = default;
    SqlBuffer(const SqlBuffer&) = delete;
    SqlBuffer& operator=(const SqlBuffer&) = delete;

    // Null until the first FormatSql.
    const char* c_str() const { return m_pBuf.get(); }
    operator const char*() const { return m_pBuf.get(); }

private:
    friend const char* FormatSql(SqlBuffer& buffer, const char* format, ...);
    std::unique_ptr<char[]> m_pBuf;
};

// Replaces the holder's text with the formatted one and returns it (owned by the holder).
const char* FormatSql(SqlBuffer& buffer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A text value as a string literal of a statement: escaped to its stored form, every
// apostrophe doubled, in apostrophes. No value can end the literal early, whatever it holds.
// (Patterns are never made this way: CDBSearch binds them.)
std::string SqlText(const QString& value);
