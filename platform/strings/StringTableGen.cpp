// tovifax_stringgen <table.tsv> <program> <out.cpp> <out.h>
// Writes the table as a sorted array and an accessor "const StringTable& <program>StringTable()".
#include "StringTableParse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

// Every byte outside printable ASCII becomes a three-digit octal escape, which cannot run on
// into the next character the way a hexadecimal one can.
std::string cLiteral(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

bool isIdentifier(const std::string& s)
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The file whole, or none of it and the system's reason: a cut source left behind would be
// taken by the build as up to date. Bytes still buffered are refused only at the close, so its
// result is the one that counts.
bool writeFile(const std::string& path, const std::string& content, std::string& reason)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    const int writeError = errno;
    const bool closed = std::fclose(out) == 0;
    if (written && closed)
        return true;
    reason = path + ": " + std::strerror(written ? errno : writeError);
    std::remove(path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: tovifax_stringgen <table.tsv> <program> <out.cpp> <out.h>\n";
        return 2;
    }
    const std::string tsv = argv[1], program = argv[2];
    if (!isIdentifier(program)) {
        std::cerr << "tovifax_stringgen: program name \"" << program << "\" is not an identifier\n";
        return 2;
    }
    std::ifstream in(tsv, std::ios::binary);
    if (!in) {
        std::cerr << tsv << ": cannot read\n";
        return 1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::map<unsigned int, std::string> rows;
    std::string error;
    if (!parseStringTable(content.str(), rows, error)) {
        std::cerr << tsv << ": " << error << "\n";
        return 1;
    }

    const std::string accessor = program + "StringTable";
    std::string h = "// Generated from " + tsv + "; do not edit.\n#pragma once\n#include \"StringTable.h\"\n\n"
                    "const StringTable& " + accessor + "();\n";
    std::string cpp = "// Generated from " + tsv + "; do not edit.\n#include \"" + program + "StringTable.h\"\n\nnamespace {\n\n"
                      "const StringEntry kEntries[] = {\n";
    for (const auto& row : rows)
        cpp += "    {" + std::to_string(row.first) + "u, " + cLiteral(row.second) + "},\n";
    if (rows.empty())
        cpp += "    {0u, nullptr}, // the table is empty; a C++ array cannot be\n";
    cpp += "};\n\n} // namespace\n\nconst StringTable& " + accessor + "()\n{\n"
           "    static const StringTable table(kEntries, " + std::to_string(rows.size()) + ");\n"
           "    return table;\n}\n";
    std::string reason;
    if (!writeFile(argv[3], cpp, reason) || !writeFile(argv[4], h, reason)) {
        std::remove(argv[3]);
        std::cerr << "tovifax_stringgen: cannot write the output: " << reason << "\n";
        return 1;
    }
    return 0;
}
