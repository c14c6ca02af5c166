#include "CAudioModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace {

constexpr char kModuleName[] = "tovifax_audio.so";

// Loaded once; never unloaded, since the players it made may live until the process ends.
QLibrary* Module()
{
    static QLibrary* const module = [] {
        for (const QString& path : CAudioModule::Candidates()) {
            auto* library = new QLibrary(path);
            if (library->load())
                return library;
            delete library;
        }
        return static_cast<QLibrary*>(nullptr);
    }();
    return module;
}

} // namespace

QStringList CAudioModule::Candidates()
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kModuleName));
    const QString built = QString::fromUtf8(TOVIFAX_AUDIO_MODULE);
    if (!paths.contains(built))
        paths << built;
    return paths;
}

QFunctionPointer CAudioModule::Resolve(const char* symbol)
{
    QLibrary* module = Module();
    return module ? module->resolve(symbol) : nullptr;
}
