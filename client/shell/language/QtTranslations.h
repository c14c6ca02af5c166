#pragma once
// Qt's own texts (the buttons of message boxes, the print and file dialogs, the context menus of
// edit fields) in the user-interface language, from the translations Qt ships in its
// translations folder.
#include "LanguageTable.h"

#include <QString>

// Replaces the Qt translation installed before by the one of langId's language from folder (Qt's
// translations folder when empty). False, and Qt's own English texts, when the language is not in
// the table, Qt has no translation for it, or there is no application object.
bool InstallQtTranslations(LANGID langId, const QString& folder = QString());
