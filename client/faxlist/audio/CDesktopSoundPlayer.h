#pragma once
// Qt Multimedia's player of the notification sound.
#include "CSoundPlayer.h"

#include <QSoundEffect>

class CDesktopSoundPlayer : public CSoundPlayer {
public:
    bool Open(const QString& path) override;
    void Play() override;

private:
    QSoundEffect m_effect;
};
