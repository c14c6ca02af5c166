/*
 * Plays one local sound file through QSoundEffect.
 */
#include "CDesktopSoundPlayer.h"

#include <QUrl>

bool CDesktopSoundPlayer::Open(const QString& path)
{
    m_effect.setSource(QUrl::fromLocalFile(path));
    // Loading may still be under way, so true means only no error yet.
    return m_effect.status() != QSoundEffect::Error;
}

void CDesktopSoundPlayer::Play() { m_effect.play(); }
