/*
 * Turns texts into the 7-bit form the database stores and back again, in one pass from left to
 * right. The encoder picks one, two or three escapes by the size of the UTF-16 unit; the decoder
 * takes the group's length from its first byte alone and skips three characters per escape of a
 * group it recognises.
 */
#include "Utf8Escapes.h"

#include "CommonDigest.h"

namespace {

void AppendEscape(QString& out, unsigned int byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.append(QLatin1Char('='));
    out.append(QLatin1Char(kHex[(byte >> 4) & 0xF]));
    out.append(QLatin1Char(kHex[byte & 0xF]));
}

qsizetype LengthToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text.size() : nul;
}

// The byte of the escape whose '=' is at position i (its two digits follow it).
int ByteAt(const QString& s, qsizetype i)
{
    // The low digit is passed first: AppendEscape writes the high one at i + 1 and the low one at
    // i + 2.
    return HexDigitValue(s.at(i + 2), s.at(i + 1));
}

} // namespace

QString EncodeUtf8Escapes(const QString& text)
{
    const qsizetype n = LengthToNul(text);
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned int c = text.at(i).unicode();
        // A plain '=' would read back as the start of an escape, so "a=b" is stored as "a=3Db".
        if (c == '=') {
            AppendEscape(out, c);
        } else if (c < 128) {
            out.append(text.at(i));
        } else if (c < 2048) {
            // U+00E9 (233) gives 192 + 3 and 128 + 41, stored as "=C3=A9".
            AppendEscape(out, 192 + (c >> 6));
            AppendEscape(out, 128 + (c & 63));
        } else {
            AppendEscape(out, 224 + (c >> 12));
            AppendEscape(out, 128 + ((c >> 6) & 63));
            AppendEscape(out, 128 + (c & 63));
        }
    }
    return out;
}

QString DecodeUtf8Escapes(const QString& stored)
{
    const qsizetype n = LengthToNul(stored);
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = stored.at(i);
        if (c != QLatin1Char('=')) {
            out.append(c);
            ++i;
            continue;
        }
        // Both digits must lie before n, or ByteAt would read past the end; the longer groups
        // below check their last digit likewise.
        if (i >= n - 2)
            break;
        const int b = ByteAt(stored, i);
        if (b < 127) {
            out.append(QChar(char16_t(b)));
            i += 3;
        } else if (b >= 192 && b <= 223) {
            if (i >= n - 5)
                break;
            const int b2 = ByteAt(stored, i + 3);
            out.append(QChar(char16_t(((b - 192) * 64) + (b2 - 128))));
            i += 6;
        } else if (b >= 224 && b <= 239) {
            if (i >= n - 8)
                break;
            const int b2 = ByteAt(stored, i + 3);
            const int b3 = ByteAt(stored, i + 6);
            // "=E2=82=AC" gives (2 * 64 + 2) * 64 + 44 = 8364, U+20AC.
            out.append(QChar(char16_t(((((b - 224) * 64) + (b2 - 128)) * 64) + (b3 - 128))));
            i += 9;
        } else if (b >= 240 && b <= 253) {
            // Four, five or six escapes: consumed whole, one replacement character for them.
            const int escapes = b <= 247 ? 4 : (b <= 251 ? 5 : 6);
            if (i >= n - (escapes * 3 - 1))
                break;
            out.append(QChar(char16_t(0xFFFD)));
            i += escapes * 3;
        } else {
            ++i; // 127 to 191, 254, 255: the digits that follow are read as plain text
        }
    }
    return out;
}
