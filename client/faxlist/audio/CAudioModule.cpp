#include "CAudioModule.h"

#include "LazyLibrary.h"

#include <QStringList>

namespace {

constexpr char kModuleName[] = "tovifax_audio.so";

} // namespace

QStringList CAudioModule::Candidates()
{
    return LazyLibrary::ModuleCandidates(QString::fromLatin1(kModuleName));
}

QFunctionPointer CAudioModule::Resolve(const char* symbol)
{
    static LazyLibrary module(Candidates());
    return module.Resolve(symbol);
}
