#pragma once
// A shared library or module opened on its first use instead of at the program's start, and kept
// open until the process ends (what it handed out may be used until then). Several threads may
// ask at once: the first opens it, the others wait for that.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class QLibrary;

class LazyLibrary
{
public:
    // The candidates are file names (found the way the dynamic loader finds libraries, e.g.
    // "libtiff.so.6") or paths, tried in turn; the first that opens is kept.
    explicit LazyLibrary(QStringList candidates);
    ~LazyLibrary();
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Where one of the program's own modules is looked for: beside the binary whose code asks for
    // it (libLinkwork.so for the library's modules, the program for its own), whatever the program
    // and whether or not it has an application object, and nowhere else, so that an installed
    // program never loads code from a path that merely happens to exist, such as the folder it was
    // built in. Defined here and hidden so that every binary has its own copy, which names that
    // binary, and no other binary's copy can stand in for it.
    __attribute__((visibility("hidden"))) static QStringList ModuleCandidates(const QString& fileName)
    {
        return ModuleCandidatesBeside(reinterpret_cast<const void*>(&LazyLibrary::ModuleCandidates), fileName);
    }
    // The same beside the binary that holds the code at that address.
    static QStringList ModuleCandidatesBeside(const void* code, const QString& fileName);
    // A program whose modules lie elsewhere (the tests and benchmarks, run from the build tree,
    // find them in the build's module folder) names that folder itself, before its first module
    // is opened; an empty folder goes back to beside the binary.
    static void SetModuleFolder(const QString& folder);

    // Whether the library could be opened (opening it on the first call); ErrorString says why not.
    bool Open();
    // The library's function of that name, opening the library first; null when the library
    // cannot be opened or has no such symbol (ErrorString says which).
    QFunctionPointer Resolve(const char* symbol);
    // The same for a library the program cannot work without: when the symbol cannot be had,
    // the program ends with a message naming the library, the symbol and the loader's reason.
    QFunctionPointer Require(const char* symbol);
    // Why the library could not be opened or the last symbol not be found.
    QString ErrorString() const;

    // What the program does when a library it binds at the first call (platform/lazybind) turns
    // out missing or unreadable when first needed: the report is called once per library, with
    // its file name and the loader's reason, on whatever thread first needed it. Without one the
    // reason goes to the standard error; the caller's work fails in either case, nothing ends.
    using MissingReport = void (*)(const QString& library, const QString& reason);
    static void SetMissingReport(MissingReport report);
    static void ReportMissing(const QString& library, const QString& reason);

private:

    const QStringList m_candidates;
    std::once_flag m_opened;
    QLibrary* m_pLibrary = nullptr;
    mutable std::mutex m_errorLock;
    QString m_strError;
};
