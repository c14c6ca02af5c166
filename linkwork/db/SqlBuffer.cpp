/*
 * Builds SQL text: FormatSql prints into memory the buffer owns, and SqlText turns a value into a
 * quoted literal.
 */
#include "SqlBuffer.h"

#include "Utf8Escapes.h"

#include <cstdarg>
#include <cstdio>

const char* FormatSql(SqlBuffer& buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the printing.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        va_end(args);
        buffer.m_pBuf.reset(new char[1]());
        return buffer.m_pBuf.get();
    }
    std::unique_ptr<char[]> text(new char[size_t(n) + 1]);
    std::vsnprintf(text.get(), size_t(n) + 1, format, args);
    va_end(args);
    // The old text goes only after the new one is printed, so an argument may point into it;
    // pointers returned earlier end here.
    buffer.m_pBuf = std::move(text);
    return buffer.m_pBuf.get();
}

std::string SqlText(const QString& value)
{
    // The stored form is 7-bit text, so Latin-1 is exact here.
    const QByteArray stored = EncodeUtf8Escapes(value).toLatin1();
    std::string literal;
    literal.reserve(size_t(stored.size()) + 2);
    literal += '\'';
    // A quote is doubled: it's becomes 'it''s'.
    for (char c : stored) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}
