#include "LazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <link.h>

LazyLibrary::LazyLibrary(QStringList candidates) : m_candidates(std::move(candidates)) {}

// The handle goes, the library stays: functions and objects of the library may be in use until
// the process ends, and deleting a QLibrary does not unload what it loaded.
LazyLibrary::~LazyLibrary()
{
    delete m_pLibrary;
}

namespace {

std::mutex g_folderLock;
QString g_moduleFolder;
std::atomic<LazyLibrary::MissingReport> g_missingReport{nullptr};

// The folder of the file the dynamic loader mapped the code at that address from, with links
// resolved: the same with or without an application object, and for a library the library's own
// file, not the program's. Empty when the address lies in no mapped file.
QString BinaryFolder(const void* code)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(code, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
        return {};
    QString file = QFile::decodeName(map->l_name);
    if (file.isEmpty()) {
        // The program itself has no name in the loader's list (dladdr would give argv[0], which
        // may be relative or a bare name found through PATH): the kernel's link names its file,
        // also once an update has replaced it.
        file = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        file.chop(file.endsWith(QLatin1String(" (deleted)")) ? 10 : 0);
    }
    if (file.isEmpty())
        return {};
    const QFileInfo found(file);
    const QString real = found.canonicalFilePath();
    return real.isEmpty() ? found.absolutePath() : QFileInfo(real).absolutePath();
}

} // namespace

QStringList LazyLibrary::ModuleCandidatesBeside(const void* code, const QString& fileName)
{
    QString folder;
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        folder = g_moduleFolder;
    }
    if (folder.isEmpty()) {
        folder = BinaryFolder(code);
        if (folder.isEmpty())
            return {};
    }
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
        m_strError = m_candidates.isEmpty() ? QStringLiteral("the folder to look in cannot be found")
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
        // QLibrary leaves its own text as it was after the look-up ("Unknown error"): the file
        // and the function are named here, as the loader names a file it cannot open.
        std::lock_guard<std::mutex> lock(m_errorLock);
        m_strError = QStringLiteral("Cannot resolve symbol \"%1\" in %2: the module has no such function")
                         .arg(QString::fromLatin1(symbol), m_pLibrary->fileName());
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
