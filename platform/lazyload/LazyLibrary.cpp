#include "LazyLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <atomic>
#include <cstdio>
#include <cstdlib>

LazyLibrary::LazyLibrary(QStringList candidates) : m_candidates(std::move(candidates)) {}

// Never unloaded: functions and objects of the library may be in use until the process ends.
LazyLibrary::~LazyLibrary() = default;

namespace {

std::mutex g_folderLock;
QString g_moduleFolder;
std::atomic<LazyLibrary::MissingReport> g_missingReport{nullptr};

} // namespace

QStringList LazyLibrary::ModuleCandidates(const QString& fileName)
{
    QString folder;
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        folder = g_moduleFolder;
    }
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    // Without an application object there is no program folder to trust: a bare name would send
    // the loader through its library path instead.
    if (folder.isEmpty())
        return {};
    return {QDir(folder).filePath(fileName)};
}

void LazyLibrary::SetModuleFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_moduleFolder = folder;
}

bool LazyLibrary::Open()
{
    std::call_once(m_opened, [this] {
        QStringList reasons;
        for (const QString& candidate : m_candidates) {
            auto* library = new QLibrary(candidate);
            library->setLoadHints(QLibrary::PreventUnloadHint);
            if (library->load()) {
                m_pLibrary = library;
                return;
            }
            reasons << library->errorString();
            delete library;
        }
        std::lock_guard<std::mutex> lock(m_errorLock);
        m_strError = m_candidates.isEmpty() ? QStringLiteral("no program folder to look in")
                                            : reasons.join(QStringLiteral("; "));
    });
    return m_pLibrary != nullptr;
}

QFunctionPointer LazyLibrary::Resolve(const char* symbol)
{
    if (!Open())
        return nullptr;
    const QFunctionPointer function = m_pLibrary->resolve(symbol);
    if (!function) {
        std::lock_guard<std::mutex> lock(m_errorLock);
        m_strError = m_pLibrary->errorString();
    }
    return function;
}

QFunctionPointer LazyLibrary::Require(const char* symbol)
{
    const QFunctionPointer function = Resolve(symbol);
    if (!function) {
        std::fprintf(stderr, "%s: %s cannot be used: %s\n", qPrintable(m_candidates.join(QStringLiteral(", "))),
                     symbol, qPrintable(ErrorString()));
        std::abort();
    }
    return function;
}

QString LazyLibrary::ErrorString() const
{
    std::lock_guard<std::mutex> lock(m_errorLock);
    return m_strError;
}

void LazyLibrary::SetMissingReport(MissingReport report)
{
    g_missingReport = report;
}

void LazyLibrary::ReportMissing(const QString& library, const QString& reason)
{
    if (const MissingReport report = g_missingReport)
        report(library, reason);
    else
        std::fprintf(stderr, "%s cannot be used: %s\n", qPrintable(library), qPrintable(reason));
}
