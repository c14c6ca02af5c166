#pragma once
// The languages the client knows, which of them have a language module in the languages folder,
// and the module whose texts are current. A language module is a data file
// "<module base name>.tsv" in the languages folder, in the form of the program's own string table
// (id<TAB>text); it is read, never run.
#include <QList>
#include <QString>

using LANGID = unsigned short;

constexpr LANGID kLangChineseSimplified = 0x0804;

struct LanguageRow {
    LANGID langId;
    const char* localeName;   // nullptr where the row has none
    bool available;
    const char* moduleName;   // the module's file name without extension
    unsigned int codePage;
    const char* charsetName;
};

// The 44 rows, in search order (the first matching row counts).
const QList<LanguageRow>& LanguageRows();
// The first row of langId, available or not; null when the table lacks it.
const LanguageRow* FindLanguageRow(LANGID langId);

// The extension of a language module file, with its point.
extern const char* const kLanguageModuleSuffix;

// Marks every row whose module file is in folder (then in fallback, when it differs), comparing
// base names without regard to letter case. Runs once per process unless forced; rows are never
// unmarked.
void ScanLanguageDlls(const QString& folder, const QString& fallback, bool force);

// Makes langId the current language: false when no available row has it (nothing changes). The
// simplified Chinese of the program itself needs no module unless forced.
bool LoadLanguageDll(const QString& folder, const QString& fallback, LANGID langId, bool force);

// Chooses and loads the user-interface language: the given one, else the desktop's, else
// simplified Chinese with message 1312. language holds the result; its code page
// (ApplyLanguageCodePage) and Qt's own texts in it (InstallQtTranslations) are applied.
void SelectStartupLanguage(const QString& folder, bool force, LANGID& language);

// True for simplified Chinese and for every language whose module was found.
bool IsLanguageUsable(const QString& folder, LANGID langId);

// Appends the id of every available row, in table order.
void ListAvailableLanguages(QList<LANGID>& out);

// Makes the C library's character classification (LC_CTYPE) that of the language's code page: the
// first installed locale of the desktop's language, else of the language's own name, in the C
// library's name of that code page (zh_CN.GBK for simplified Chinese). False, and the locale as it
// was, for a language not in the table or when no such locale is installed.
bool ApplyLanguageCodePage(LANGID langId);

// The text of id in the current language module; empty when no module is loaded or it lacks id.
QString LanguageModuleString(unsigned int id);

// Forgets the scan, the available flags and the loaded module (tests start from a clean state).
void ResetLanguageState();
