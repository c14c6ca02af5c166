#pragma once
// Qt's own texts (the buttons of message boxes, the print and file dialogs, the context menus of
// edit fields) in the user-interface language, from the translations Qt ships in its translations
// folder, and Qt's formats of dates, numbers and sizes in that language (the default locale).
// Every program of the system calls it at start; the programs other than the client always run in
// simplified Chinese, the language of their string tables.
#include <QString>

// The language of the programs' own string tables.
extern const char* const kProgramLocaleName;

// Makes the locale named localeName ("zh_CN", "de_DE") the default locale and replaces the Qt
// translation installed before by that language's, from folder (Qt's translations folder when
// empty). False, with Qt's own English texts, when Qt has no translation for it or there is no
// application object. An empty name removes the translation and returns to the C locale.
bool InstallQtTranslations(const QString& localeName = QLatin1String(kProgramLocaleName), const QString& folder = QString());
