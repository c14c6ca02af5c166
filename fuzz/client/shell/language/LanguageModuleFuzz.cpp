// Arbitrary bytes as the English language module in the languages folder (en_US.tsv), loaded as the client
// loads a module: it loads exactly when the bytes parse as a string table (parseStringTable), and
// then every text of the table is the module's text of its id. A table that parses, written out
// again with its escapes, parses into the same table. Any read outside a buffer, any leak, crash
// or difference is a finding.
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "FuzzProcess.h"
#include "LanguageTable.h"
#include "StringTableParse.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <map>
#include <string>

namespace {

constexpr LANGID kEnglish = 0x0409;
QString g_strFolder;
QString g_strModule;

// The text form of a table, each text with the escapes the reader takes.
std::string Written(const std::map<unsigned int, std::string>& rows)
{
    std::string out;
    for (const auto& [id, text] : rows) {
        out += std::to_string(id) + '\t';
        for (char c : text) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_strFolder = StartFuzzProcess(argc, argv) + QStringLiteral("/Languages");
    QDir().mkpath(g_strFolder);
    g_strModule = g_strFolder + QLatin1Char('/') + QLatin1String(FindLanguageRow(kEnglish)->moduleName)
                  + QLatin1String(kLanguageModuleSuffix);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(g_strModule, reinterpret_cast<const char*>(data), qint64(size));
    std::map<unsigned int, std::string> rows;
    std::string error;
    const bool parsed = parseStringTable(std::string(reinterpret_cast<const char*>(data), size), rows, error);
    check(parsed == error.empty());

    ResetLanguageState();
    ScanLanguageDlls(g_strFolder, g_strFolder, true);
    check(LoadLanguageDll(g_strFolder, g_strFolder, kEnglish, true) == parsed);
    if (!parsed) {
        check(LanguageModuleString(0).isEmpty());
        return 0;
    }
    for (const auto& [id, text] : rows)
        check(LanguageModuleString(id) == QString::fromStdString(text));

    std::map<unsigned int, std::string> again;
    check(parseStringTable(Written(rows), again, error) && again == rows);
    return 0;
}
