#include "CSoundPlayer.h"

#include "CAudioModule.h"

namespace {

std::function<std::unique_ptr<CSoundPlayer>()>& Factory()
{
    static std::function<std::unique_ptr<CSoundPlayer>()> factory;
    return factory;
}

} // namespace

// The desktop's player lives in the audio module, loaded here on the first request.
std::unique_ptr<CSoundPlayer> CSoundPlayer::Create()
{
    if (Factory())
        return Factory()();
    using Make = CSoundPlayer* (*)();
    const auto make = reinterpret_cast<Make>(CAudioModule::Resolve("TovifaxCreateSoundPlayer"));
    return std::unique_ptr<CSoundPlayer>(make ? make() : nullptr);
}

void CSoundPlayer::SetFactory(std::function<std::unique_ptr<CSoundPlayer>()> factory)
{
    Factory() = std::move(factory);
}
