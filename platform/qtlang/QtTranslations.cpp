#include "QtTranslations.h"

#include "QtCatalog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

const char* const kProgramLocaleName = "zh_CN";

namespace {

// The translation installed now; it lives as long as it is installed.
std::unique_ptr<QtCatalog> g_qtTranslator;

} // namespace

bool InstallQtTranslations(const QString& localeName, const QString& folder)
{
    if (!QCoreApplication::instance())
        return false;
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator.get());
        g_qtTranslator.reset();
    }
    const QLocale locale = localeName.isEmpty() ? QLocale::c() : QLocale(localeName);
    QLocale::setDefault(locale);
    if (locale == QLocale::c())
        return false;
    // "qt_<locale>" names the translations of every Qt module, each in a file of its own beside it.
    auto translator = std::make_unique<QtCatalog>();
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), dir) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    g_qtTranslator = std::move(translator);
    return true;
}
