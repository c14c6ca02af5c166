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
    // A module that cannot be loaded is reported once, by its file name: the voice message that
    // does not play and the notification that makes no sound are not left to speak for it.
    static const bool opened = [] {
        if (module.Open())
            return true;
        LazyLibrary::ReportMissing(QString::fromLatin1(kModuleName), module.ErrorString());
        return false;
    }();
    return opened ? module.Resolve(symbol) : nullptr;
}
