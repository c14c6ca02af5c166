#include "CAudioModule.h"

#include "LazyLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

constexpr char kModuleName[] = "tovifax_audio.so";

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
    static LazyLibrary module(Candidates());
    return module.Resolve(symbol);
}
