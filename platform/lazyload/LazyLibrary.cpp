#include "LazyLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>
#include <cstdlib>

LazyLibrary::LazyLibrary(QStringList candidates) : m_candidates(std::move(candidates)) {}

// Never unloaded: functions and objects of the library may be in use until the process ends.
LazyLibrary::~LazyLibrary() = default;

QStringList LazyLibrary::ModuleCandidates(const QString& fileName, const QString& builtPath)
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    if (!paths.contains(builtPath))
        paths << builtPath;
    return paths;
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
        m_strError = reasons.join(QStringLiteral("; "));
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
