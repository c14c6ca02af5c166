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

    // Where one of the program's own modules is looked for, in order: beside the program (when a
    // QCoreApplication exists), then at the path where the build put it (tests, benchmarks).
    static QStringList ModuleCandidates(const QString& fileName, const QString& builtPath);

    // The library's function of that name, opening the library first; null when the library
    // cannot be opened or has no such symbol (ErrorString says which).
    QFunctionPointer Resolve(const char* symbol);
    // The same for a library the program cannot work without: when the symbol cannot be had,
    // the program ends with a message naming the library, the symbol and the loader's reason.
    QFunctionPointer Require(const char* symbol);
    // Why the library could not be opened or the last symbol not be found.
    QString ErrorString() const;

private:
    bool Open();

    const QStringList m_candidates;
    std::once_flag m_opened;
    QLibrary* m_pLibrary = nullptr;
    mutable std::mutex m_errorLock;
    QString m_strError;
};
