/*
 * Turns the text of a string table into a map from id to text in one pass over its lines. Each row
 * is split at its first TAB, its id checked and its escapes resolved before the UTF-8 check sees
 * the finished text. The insert into the map comes last and doubles as the check for repeated ids.
 * Parsing stops at the first fault, and the rows before it stay in out.
 */
#include "StringTableParse.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool isValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned int cp;
        if (c < 0x80) { i++; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // The last continuation byte is at i + n, so the loop below never reads past the end of a
        // cut sequence.
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; k++) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs n continuation bytes: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

bool parseStringTable(const std::string& content, std::map<unsigned int, std::string>& out, std::string& error)
{
    out.clear();
    size_t pos = 0;
    unsigned int lineNo = 0;
    // A byte-order mark from an editor is not part of the first id.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        // Skipped lines count too, so the number in an error matches the line in an editor.
        lineNo++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            error = where + "no TAB between id and text";
            return false;
        }
        const std::string idText = line.substr(0, tab);
        // Nine digits at most keep the value within 32 bits, and digits alone shut out the sign
        // and spaces strtoul would accept.
        if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 9) {
            error = where + "the id \"" + idText + "\" is not a decimal number below 10^9";
            return false;
        }
        const unsigned int id = static_cast<unsigned int>(std::strtoul(idText.c_str(), nullptr, 10));
        std::string text;
        // A further TAB belongs to the text, and a row may end right after its first one, giving
        // an empty text.
        for (size_t i = tab + 1; i < line.size(); i++) {
            if (line[i] != '\\') {
                text += line[i];
                continue;
            }
            if (++i == line.size()) {
                error = where + "the text ends in a lone backslash";
                return false;
            }
            switch (line[i]) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case '\\': text += '\\'; break;
            default:
                error = where + "unknown escape \\" + line[i];
                return false;
            }
        }
        if (!isValidUtf8(text)) {
            error = where + "the text is not UTF-8";
            return false;
        }
        // Compared as numbers: "7" and "007" are the same id.
        if (!out.emplace(id, text).second) {
            error = where + "the id " + idText + " appears twice";
            return false;
        }
    }
    return true;
}
