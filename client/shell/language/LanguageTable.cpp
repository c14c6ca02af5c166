/*
 * Holds the table of languages and the texts of the language module in use, and settles the
 * language at startup. A scan marks the rows whose module file exists, and loading accepts only
 * marked rows, so the scan has to come first. SelectStartupLanguage runs the whole chain: scan,
 * load the wanted language or a substitute, then set the C library's character set and Qt's own
 * translations to match the final choice. The rows, the scanned flag and the loaded texts are
 * static state that the functions share until ResetLanguageState puts them back.
 */
#include "LanguageTable.h"

#include "FileDialogLocale.h"

#include "AppMessageBox.h"
#include "CodePage.h"
#include "QtTranslations.h"
#include "StringTableParse.h"
#include "UiString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <clocale>
#include <map>
#include <memory>
#include <string>

const char* const kLanguageModuleSuffix = ".tsv";

namespace {

// Only the row 0x0409 starts as available, so loading it is tried even when a scan found no file
// for it. A row with a null module name equals no file's base name and stays unavailable.
QList<LanguageRow> InitialRows()
{
    return {
        {0x3801, nullptr, false, "ar_AE", 1256, "windows-1256"},
        {0x042D, nullptr, false, "ba_BA", 1252, "windows-1252"},
        {0x0402, "hun", false, "bg_BG", 1251, "windows-1251"},
        {0x0403, nullptr, false, "ca_ES", 1252, "windows-1252"},
        {0x0405, "czech", false, "cz_CZ", 1250, "windows-1250"},
        {0x0406, "danish", false, "da_DK", 1252, "windows-1252"},
        {0x0407, "german", false, "de_DE", 1252, "windows-1252"},
        {0x0408, "greek", false, "el_GR", 1253, "windows-1253"},
        {0x0409, "english", true, "en_US", 1252, "windows-1252"},
        {0x040A, "spanish", false, "es_ES_T", 1252, "windows-1252"},
        {0x0901, "spanish", false, "es_AS", 1252, "windows-1252"},
        {0x0902, nullptr, false, "va_ES", 1252, "windows-1252"},
        {0x0903, nullptr, false, "va_ES_RACV", 1252, "windows-1252"},
        {0x0425, nullptr, false, "et_EE", 1257, "windows-1257"},
        {0x0429, "farsi", false, "fa_IR", 1256, "windows-1256"},
        {0x040B, "finnish", false, "fi_FI", 1252, "windows-1252"},
        {0x040C, "french", false, "fr_FR", 1252, "windows-1252"},
        {0x047E, "french", false, "fr_BR", 1252, "windows-1252"},
        {0x0456, nullptr, false, "gl_ES", 1252, "windows-1252"},
        {0x040D, nullptr, false, "he_IL", 1255, "windows-1255"},
        {0x040E, "hungarian", false, "hu_HU", 1250, "windows-1250"},
        {0x0410, "italian", false, "it_IT", 1252, "windows-1252"},
        {0x0411, "japanese", false, "jp_JP", 932, "shift_jis"},
        {0x0412, "korean", false, "ko_KR", 949, "euc-kr"},
        {0x0427, nullptr, false, "lt_LT", 1257, "windows-1257"},
        {0x0426, nullptr, false, "lv_LV", 1257, "windows-1257"},
        {0x043A, "mt", false, "mt_MT", 1254, "windows-1254"},
        {0x0414, "nor", false, "nb_NO", 1252, "windows-1252"},
        {0x0814, "non", false, "nn_NO", 1252, "windows-1252"},
        {0x0413, "dutch", false, "nl_NL", 1252, "windows-1252"},
        {0x0415, "polish", false, "pl_PL", 1250, "windows-1250"},
        {0x0416, "ptb", false, "pt_BR", 1252, "windows-1252"},
        {0x0816, "ptg", false, "pt_PT", 1252, "windows-1252"},
        {0x0418, nullptr, false, "ro_RO", 1250, "windows-1250"},
        {0x0419, "russian", false, "ru_RU", 1251, "windows-1251"},
        {0x0424, "slovak", false, "sl_SI", 1250, "windows-1250"},
        {0x041C, nullptr, false, "sq_AL", 1252, "windows-1252"},
        {0x041D, "swedish", false, "sv_SE", 1252, "windows-1252"},
        {0x041F, "turkish", false, "tr_TR", 1254, "windows-1254"},
        {0x0422, nullptr, false, "ua_UA", 1251, "windows-1251"},
        {0x0804, "chs", false, "zh_CN", 936, "gb2312"},
        {0x0404, "cht", false, "zh_TW", 950, "big5"},
        {0x042A, nullptr, false, "vi_VN", 1258, "windows-1258"},
        {0x0480, nullptr, false, "ug_CN", 1256, "windows-1256"},
    };
}

QList<LanguageRow>& Rows()
{
    static QList<LanguageRow> rows = InitialRows();
    return rows;
}

// Set by the first scan whatever it found; from then on only a forced scan looks at the disk
// again.
bool g_scanned = false;
// The texts of the loaded language module; null means the program's own texts.
std::unique_ptr<QHash<unsigned int, QString>> g_langModule;

// Marks are only added here: a forced scan does not clear the mark of a module file that has gone
// since.
void MarkModulesIn(const QString& folder)
{
    // Without QDir::CaseSensitive the filter ignores letter case, so GERMAN.TSV is listed too.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kLanguageModuleSuffix)},
                                                     QDir::Files | QDir::Readable);
    for (const QString& file : files) {
        // "german.tsv" has 10 characters, less 4 for the suffix leaves "german".
        const QString base = file.left(file.size() - int(qstrlen(kLanguageModuleSuffix)));
        for (LanguageRow& row : Rows()) {
            if (base.compare(QLatin1String(row.moduleName), Qt::CaseInsensitive) == 0) {
                row.available = true;
                // The first row of a name takes the file: spanish.tsv marks 0x040A, while 0x0901,
                // which carries the same name, is left as it was.
                break;
            }
        }
    }
}

// The module file of the row; the scan matched names without regard to letter case, and so does this.
QString ModulePath(const QString& folder, const LanguageRow& row)
{
    const QString name = QLatin1String(row.moduleName) + QLatin1String(kLanguageModuleSuffix);
    // An exact spelling wins where the file system holds several that differ only in case; the
    // wider search below runs when there is none.
    const QStringList files = QDir(folder).entryList({name}, QDir::Files | QDir::Readable | QDir::CaseSensitive);
    if (!files.isEmpty())
        return QDir(folder).filePath(files.first());
    const QStringList similar = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kLanguageModuleSuffix)},
                                                       QDir::Files | QDir::Readable);
    for (const QString& file : similar) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(file);
    }
    // No such file exists at this point; opening this path then fails in ReadModule, which reports
    // the module as not loaded.
    return QDir(folder).filePath(name);
}

// A module that cannot be read or does not parse as a whole is not loaded.
std::unique_ptr<QHash<unsigned int, QString>> ReadModule(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray content = file.readAll();
    std::map<unsigned int, std::string> parsed;
    std::string error;
    // The length is passed along so that a zero byte in the file does not cut the content short.
    if (!parseStringTable(std::string(content.constData(), size_t(content.size())), parsed, error))
        return nullptr;
    auto texts = std::make_unique<QHash<unsigned int, QString>>();
    // QString::fromStdString decodes each text as UTF-8, whatever code page the language's row
    // names.
    for (const auto& [id, text] : parsed)
        texts->insert(id, QString::fromStdString(text));
    return texts;
}

// The C library's names of the character set of a Windows code page, most exact first.
QStringList LocaleCharsets(unsigned int codePage)
{
    switch (codePage) {
    case 932: return {QStringLiteral("SJIS"), QStringLiteral("SHIFT_JIS")};
    case 936: return {QStringLiteral("GBK"), QStringLiteral("GB18030"), QStringLiteral("GB2312")};
    case 949: return {QStringLiteral("EUC-KR")};
    case 950: return {QStringLiteral("BIG5"), QStringLiteral("BIG5-HKSCS")};
    default:
        // Code page 1252 becomes "CP1252". Any page not covered here gives an empty list, so
        // ApplyLanguageCodePage has nothing to try for it and answers false.
        if (codePage >= 1250 && codePage <= 1258)
            return {QStringLiteral("CP%1").arg(codePage)};
        return {};
    }
}

// "zh_CN" of "zh_CN.UTF-8@mod"; empty for the C and POSIX locales.
QString LanguageOfLocale(const char* name)
{
    QString locale = QString::fromLatin1(name ? name : "");
    // When the character is absent, indexOf gives -1 and left(-1) returns the whole string, so
    // "de_DE" passes both cuts unchanged.
    locale = locale.left(locale.indexOf(QLatin1Char('@')));
    locale = locale.left(locale.indexOf(QLatin1Char('.')));
    if (locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return QString();
    return locale;
}

} // namespace

const QList<LanguageRow>& LanguageRows()
{
    return Rows();
}

// The pointer leads into the shared list and must not be kept across ResetLanguageState, which
// replaces the rows.
const LanguageRow* FindLanguageRow(LANGID langId)
{
    for (const LanguageRow& row : Rows()) {
        if (row.langId == langId)
            return &row;
    }
    return nullptr;
}

void ScanLanguageDlls(const QString& folder, const QString& fallback, bool force)
{
    // The folders are not compared with those of the earlier scan: an unforced call with another
    // folder changes nothing.
    if (g_scanned && !force)
        return;
    g_scanned = true;
    MarkModulesIn(folder);
    if (fallback != folder)
        MarkModulesIn(fallback);
}

bool LoadLanguageDll(const QString& folder, const QString& fallback, LANGID langId, bool force)
{
    const LanguageRow* found = nullptr;
    for (const LanguageRow& row : Rows()) {
        if (row.available && row.langId == langId) {
            found = &row;
            break;
        }
    }
    // An unmarked language is turned down before anything is dropped, so the module loaded earlier
    // stays in use.
    if (!found)
        return false;
    g_langModule.reset();
    // The program's own texts serve for Simplified Chinese, so having no module loaded counts as
    // success here; force makes it read a module file like the others.
    if (!force && langId == kLangChineseSimplified)
        return true;
    g_langModule = ReadModule(ModulePath(folder, *found));
    bool loaded = g_langModule != nullptr;
    if (fallback != folder) {
        g_langModule = ReadModule(ModulePath(fallback, *found));
        loaded = loaded || g_langModule != nullptr;
    }
    return loaded;
}

// language is both the wish and the result: 0 means no wish, and on return it holds the language
// settled on.
void SelectStartupLanguage(const QString& folder, bool force, LANGID& language)
{
    ScanLanguageDlls(folder, folder, false);
    if (language == 0 || !LoadLanguageDll(folder, folder, language, force)) {
        // The second choice is the system's default language; it replaces the wish only if its
        // module loads.
        const LANGID desktop = CodePage::systemDefaultLangId();
        if (LoadLanguageDll(folder, folder, desktop, force)) {
            language = desktop;
        } else {
            LoadLanguageDll(folder, folder, kLangChineseSimplified, force);
            // Set whether or not the load above succeeded, since this language is the last resort.
            language = kLangChineseSimplified;
            // The class library of the first release showed this box under the application name.
            AppMessageBox(nullptr, LoadUiString(1312), QCoreApplication::applicationName(), MB_OK | MB_ICONINFORMATION);
        }
    }
    // Text 1312 serves as a probe: if it comes back empty after the load, the choice is given up
    // for Simplified Chinese.
    if (LoadUiString(1312).isEmpty()) {
        LoadLanguageDll(folder, folder, kLangChineseSimplified, force);
        language = kLangChineseSimplified;
    }
    // This has to follow the probe, as language may have changed up to that point and the
    // character set must fit the final one.
    ApplyLanguageCodePage(language);
    const LanguageRow* row = FindLanguageRow(language);
    // A language without a row hands over an empty name.
    InstallQtTranslations(row ? QLatin1String(row->moduleName) : QString());
    FileDialogLocale::Install();
}

bool ApplyLanguageCodePage(LANGID langId)
{
    const LanguageRow* row = FindLanguageRow(langId);
    if (!row || row->codePage == 0)
        return false;
    QStringList languages;
    // A null locale only queries the current setting. The name is copied into a QString at once,
    // because later setlocale calls may overwrite the C library's buffer.
    const QString desktop = LanguageOfLocale(std::setlocale(LC_CTYPE, nullptr));
    if (!desktop.isEmpty())
        languages.append(desktop);
    languages.append(QLatin1String(row->moduleName));
    // With a desktop of de_DE.UTF-8 and language 0x0419, the names tried are "de_DE.CP1251" and
    // then "russian.CP1251". The first one accepted stays in force; a refused name leaves the
    // locale as it was.
    for (const QString& language : languages) {
        for (const QString& charset : LocaleCharsets(row->codePage)) {
            if (std::setlocale(LC_CTYPE, (language + QLatin1Char('.') + charset).toLatin1().constData()))
                return true;
        }
    }
    return false;
}

bool IsLanguageUsable(const QString& folder, LANGID langId)
{
    ScanLanguageDlls(folder, folder, false);
    // Usable even without a marked row, because LoadLanguageDll can fall back on the program's own
    // texts for it.
    if (langId == kLangChineseSimplified)
        return true;
    for (const LanguageRow& row : Rows()) {
        if (row.langId == langId && row.available)
            return true;
    }
    return false;
}

// Appends in table order without clearing out and without scanning, so the result reflects the
// scans made so far. Simplified Chinese is listed only when its module was found, unlike in
// IsLanguageUsable.
void ListAvailableLanguages(QList<LANGID>& out)
{
    for (const LanguageRow& row : Rows()) {
        if (row.available)
            out.append(row.langId);
    }
}

QString LanguageModuleString(unsigned int id)
{
    // An id the module lacks gives the same null string as having no module at all.
    return g_langModule ? g_langModule->value(id) : QString();
}

// Takes back only the state held here; the C locale and Qt's translations stay as they were last
// set.
void ResetLanguageState()
{
    Rows() = InitialRows();
    g_scanned = false;
    g_langModule.reset();
}
