#include "CSoundPlayer.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

class CDesktopSoundPlayer : public CSoundPlayer {
public:
    bool Open(const QString& path) override
    {
        m_effect.setSource(QUrl::fromLocalFile(path));
        return m_effect.status() != QSoundEffect::Error;
    }
    void Play() override { m_effect.play(); }

private:
    QSoundEffect m_effect;
};

std::function<std::unique_ptr<CSoundPlayer>()>& Factory()
{
    static std::function<std::unique_ptr<CSoundPlayer>()> factory;
    return factory;
}

} // namespace

std::unique_ptr<CSoundPlayer> CSoundPlayer::Create()
{
    if (Factory())
        return Factory()();
    return std::make_unique<CDesktopSoundPlayer>();
}

void CSoundPlayer::SetFactory(std::function<std::unique_ptr<CSoundPlayer>()> factory)
{
    Factory() = std::move(factory);
}
