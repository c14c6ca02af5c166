#include "CVoicePlayer.h"

#include "CAudioModule.h"

namespace {

std::function<std::unique_ptr<CVoicePlayer>()>& Factory()
{
    static std::function<std::unique_ptr<CVoicePlayer>()> factory;
    return factory;
}

} // namespace

// The desktop's player lives in the audio module, loaded here the first time a recording is to be
// played.
std::unique_ptr<CVoicePlayer> CVoicePlayer::Create()
{
    if (Factory())
        return Factory()();
    using Make = CVoicePlayer* (*)();
    const auto make = reinterpret_cast<Make>(CAudioModule::Resolve("TovifaxCreateVoicePlayer"));
    return std::unique_ptr<CVoicePlayer>(make ? make() : nullptr);
}

void CVoicePlayer::SetFactory(std::function<std::unique_ptr<CVoicePlayer>()> factory)
{
    Factory() = std::move(factory);
}
