#include "CodePage.h"

#include <QSysInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <iconv.h>
#include <vector>

namespace CodePage {

namespace {

struct LocaleParts {
    std::string language;  // lower case, "" for C/POSIX
    std::string territory; // upper case, may be empty
};

LocaleParts splitLocale(const std::string& name)
{
    LocaleParts parts;
    std::string base = name.substr(0, name.find_first_of(".@"));
    if (base == "C" || base == "POSIX")
        return parts;
    const size_t sep = base.find_first_of("_-");
    std::string lang = base.substr(0, sep);
    std::string terr = sep == std::string::npos ? std::string() : base.substr(sep + 1);
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (char& c : terr)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    parts.language = lang;
    parts.territory = terr;
    return parts;
}

bool oneOf(const std::string& value, std::initializer_list<const char*> set)
{
    for (const char* item : set)
        if (value == item)
            return true;
    return false;
}

// Primary language ids and the territories whose sub-language is not the default (1).
struct LanguageId {
    const char* language;
    unsigned short primary;
};

const LanguageId kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"iw", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11},
    {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},
    {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22},
    {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"fa", 0x29},
    {"vi", 0x2A}, {"az", 0x2C}, {"mk", 0x2F}, {"hi", 0x39}, {"ms", 0x3E}, {"kk", 0x3F},
};

struct SubLanguage {
    const char* language;
    const char* territory;
    unsigned short sub;
};

const SubLanguage kSubLanguages[] = {
    {"zh", "TW", 1}, {"zh", "CN", 2}, {"zh", "HK", 3}, {"zh", "SG", 4}, {"zh", "MO", 5},
    {"en", "GB", 2}, {"en", "AU", 3}, {"en", "CA", 4}, {"en", "NZ", 5}, {"en", "IE", 6},
    {"de", "CH", 2}, {"de", "AT", 3}, {"de", "LU", 4}, {"fr", "BE", 2}, {"fr", "CA", 3},
    {"fr", "CH", 4}, {"fr", "LU", 5}, {"es", "MX", 2}, {"es", "ES", 3}, {"it", "CH", 2},
    {"pt", "BR", 1}, {"pt", "PT", 2}, {"nl", "BE", 2}, {"sv", "FI", 2}, {"ar", "SA", 1},
    {"ar", "EG", 3}, {"ko", "KR", 1}, {"sr", "RS", 3}, {"hr", "HR", 1},
};

constexpr unsigned short kEnglishUs = 0x0409;

} // namespace

std::string currentLocaleName()
{
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return value;
    }
    return std::string();
}

unsigned int ansiCodePageForLocale(const std::string& localeName)
{
    const LocaleParts p = splitLocale(localeName);
    const std::string& lang = p.language;
    if (lang == "zh") {
        if (oneOf(p.territory, {"TW", "HK", "MO"}))
            return 950;
        return 936;
    }
    if (lang == "ja")
        return 932;
    if (lang == "ko")
        return 949;
    if (lang == "th")
        return 874;
    if (lang == "vi")
        return 1258;
    if (lang == "el")
        return 1253;
    if (oneOf(lang, {"he", "iw", "yi"}))
        return 1255;
    if (oneOf(lang, {"ar", "fa", "ur"}))
        return 1256;
    if (oneOf(lang, {"lt", "lv", "et"}))
        return 1257;
    if (oneOf(lang, {"tr", "az", "uz"}))
        return 1254;
    if (oneOf(lang, {"ru", "uk", "bg", "be", "mk", "sr", "kk", "ky", "tt", "mn", "tg"}))
        return 1251;
    if (oneOf(lang, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"}))
        return 1250;
    return kWestern;
}

unsigned int systemAnsiCodePage()
{
    return ansiCodePageForLocale(currentLocaleName());
}

unsigned short langIdForLocale(const std::string& localeName)
{
    const LocaleParts p = splitLocale(localeName);
    for (const LanguageId& l : kLanguages) {
        if (p.language != l.language)
            continue;
        unsigned short sub = 1;
        for (const SubLanguage& s : kSubLanguages)
            if (p.language == s.language && p.territory == s.territory)
                sub = s.sub;
        return static_cast<unsigned short>((sub << 10) | l.primary);
    }
    return kEnglishUs;
}

unsigned short systemDefaultLangId()
{
    return langIdForLocale(currentLocaleName());
}

unsigned int wireCodePageForLocale(const std::string& localeName)
{
    // A Traditional Chinese system still talks to the server in the Simplified Chinese code page.
    if (langIdForLocale(localeName) == 1028)
        return kGbk;
    return ansiCodePageForLocale(localeName);
}

unsigned int wireCodePage()
{
    return wireCodePageForLocale(currentLocaleName());
}

const char* iconvName(unsigned int codePage)
{
    switch (codePage) {
    case 874: return "WINDOWS-874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

namespace {

const char* utf16Name()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// What a conversion does with an input it cannot take: a character the target cannot hold, a
// byte sequence that is not valid in the source, or a sequence cut off at the end.
struct Replacement {
    std::string bytes;            // written in its place
    size_t unit = 1;              // bytes of input skipped (one code unit or one byte)
    bool skipsSurrogatePair = false; // a UTF-16 source: a whole pair counts as one character
};

// Skips the input that could not be converted at in: one code unit, or a whole surrogate pair.
size_t badInputLength(const Replacement& r, const char* in, size_t left)
{
    size_t skip = r.unit < left ? r.unit : left;
    if (r.skipsSurrogatePair && left >= 4) {
        char16_t first;
        char16_t second;
        std::memcpy(&first, in, 2);
        std::memcpy(&second, in + 2, 2);
        if (first >= 0xD800 && first < 0xDC00 && second >= 0xDC00 && second < 0xE000)
            skip = 4;
    }
    return skip;
}

// Runs one whole conversion. Without a replacement any bad input fails the whole text, so that
// no caller uses half of it; with one, each bad input is replaced and the rest is kept, and
// exact tells whether anything was replaced.
bool convert(const char* to, const char* from, const char* in, size_t inLen, std::vector<char>& out,
             const Replacement* replacement, bool& exact)
{
    out.clear();
    exact = true;
    if (inLen == 0)
        return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.resize(inLen * 2 + 16);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLen;
    size_t done = 0;
    bool ok = true;
    for (;;) {
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        const size_t rc = iconv(cd, srcLeft ? &src : nullptr, srcLeft ? &srcLeft : nullptr, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (srcLeft == 0) {
                // Flush any shift state; none of the supported code pages has one, but be correct.
                char* fdst = out.data() + done;
                size_t fleft = out.size() - done;
                if (iconv(cd, nullptr, nullptr, &fdst, &fleft) == static_cast<size_t>(-1))
                    ok = false;
                done = out.size() - fleft;
                break;
            }
            // Glibc counts irreversible substitutions in rc; with srcLeft > 0 keep going.
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: an unrepresentable character, or invalid or cut-off input.
        if (!replacement) {
            ok = false;
            break;
        }
        exact = false;
        const size_t skip = badInputLength(*replacement, src, srcLeft);
        src += skip;
        srcLeft -= skip;
        if (out.size() - done < replacement->bytes.size())
            out.resize(out.size() * 2 + replacement->bytes.size());
        std::memcpy(out.data() + done, replacement->bytes.data(), replacement->bytes.size());
        done += replacement->bytes.size();
        if (srcLeft == 0) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
            break;
        }
    }
    iconv_close(cd);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(done);
    return true;
}

// Every code page iconvName knows writes the 128 ASCII characters as their own bytes, so text of
// those alone needs no converter (opening one loads its module, at a cost the start-up feels).
template <typename Unit>
bool isAscii(const Unit* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (static_cast<std::make_unsigned_t<Unit>>(units[i]) >= 0x80)
            return false;
    return true;
}

bool multiByteOf(const QString& text, unsigned int codePage, std::string& out, bool replace, bool& exact)
{
    out.clear();
    exact = false;
    const char* name = iconvName(codePage);
    if (!name)
        return false;
    if (isAscii(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()))) {
        out = text.toLatin1().toStdString();
        exact = true;
        return true;
    }
    Replacement question;
    question.bytes = "?";
    question.unit = sizeof(char16_t);
    question.skipsSurrogatePair = true;
    std::vector<char> buf;
    if (!convert(name, utf16Name(), reinterpret_cast<const char*>(text.utf16()),
                 size_t(text.size()) * sizeof(char16_t), buf, replace ? &question : nullptr, exact))
        return false;
    out.assign(buf.begin(), buf.end());
    return true;
}

bool wideOf(const char* data, size_t len, unsigned int codePage, QString& out, bool replace, bool& exact)
{
    out.clear();
    exact = false;
    const char* name = iconvName(codePage);
    if (!name || (!data && len))
        return false;
    if (isAscii(data, len)) {
        out = QString::fromLatin1(data, qsizetype(len));
        exact = true;
        return true;
    }
    Replacement fffd;
    const char16_t mark = 0xFFFD;
    fffd.bytes.assign(reinterpret_cast<const char*>(&mark), sizeof mark);
    fffd.unit = 1;
    std::vector<char> buf;
    if (!convert(utf16Name(), name, data, len, buf, replace ? &fffd : nullptr, exact))
        return false;
    out = QString(reinterpret_cast<const QChar*>(buf.data()), qsizetype(buf.size() / sizeof(char16_t)));
    return true;
}

} // namespace

bool toMultiByte(const QString& text, unsigned int codePage, std::string& out)
{
    bool exact = false;
    return multiByteOf(text, codePage, out, false, exact);
}

bool toWide(const char* data, size_t len, unsigned int codePage, QString& out)
{
    bool exact = false;
    return wideOf(data, len, codePage, out, false, exact);
}

bool toMultiByteReplacing(const QString& text, unsigned int codePage, std::string& out)
{
    bool exact = false;
    return multiByteOf(text, codePage, out, true, exact) && exact;
}

bool toWideReplacing(const char* data, size_t len, unsigned int codePage, QString& out)
{
    bool exact = false;
    return wideOf(data, len, codePage, out, true, exact) && exact;
}

} // namespace CodePage
