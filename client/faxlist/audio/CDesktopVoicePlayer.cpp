#include "CDesktopVoicePlayer.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Long enough for a slow start of the media framework; a recording that is still not loaded by
// then counts as unreadable.
constexpr int kLoadTimeoutMs = 5000;

void SplitSeconds(qint64 nMs, int& nHours, int& nMinutes, int& nSeconds)
{
    const qint64 total = std::max<qint64>(0, nMs) / 1000;
    nHours = static_cast<int>(total / 3600);
    nMinutes = static_cast<int>(total / 60 % 60);
    nSeconds = static_cast<int>(total % 60);
}

} // namespace

CDesktopVoicePlayer::CDesktopVoicePlayer()
{
    m_player.setAudioOutput(&m_output);
}

bool CDesktopVoicePlayer::Open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    m_player.setSource(QUrl::fromLocalFile(path));
    // The media framework loads in the background; the answer waits until it has, so that a
    // recording it cannot read fails the open instead of a later play.
    if (!IsSettled()) {
        QEventLoop loop;
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &loop, [this, &loop] {
            if (IsSettled())
                loop.quit();
        });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QMediaPlayer::MediaStatus status = m_player.mediaStatus();
    const bool bLoaded = m_player.error() == QMediaPlayer::NoError
                         && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia);
    if (!bLoaded)
        m_player.setSource(QUrl());
    return bLoaded;
}

bool CDesktopVoicePlayer::Play()
{
    m_player.play();
    return m_player.error() == QMediaPlayer::NoError;
}

void CDesktopVoicePlayer::Pause() { m_player.pause(); }

void CDesktopVoicePlayer::Stop() { m_player.stop(); }

bool CDesktopVoicePlayer::IsPlaying() const { return m_player.playbackState() == QMediaPlayer::PlayingState; }

void CDesktopVoicePlayer::GetLength(int& nHours, int& nMinutes, int& nSeconds) const
{
    SplitSeconds(m_player.duration(), nHours, nMinutes, nSeconds);
}

// Stopped, or played to the end, the recording is back at its start.
void CDesktopVoicePlayer::GetPosition(int& nHours, int& nMinutes, int& nSeconds) const
{
    const bool bStopped = m_player.playbackState() == QMediaPlayer::StoppedState;
    SplitSeconds(bStopped ? 0 : m_player.position(), nHours, nMinutes, nSeconds);
}

void CDesktopVoicePlayer::GetVolume(int& nLeft, int& nRight) const
{
    nLeft = m_nLeft;
    nRight = m_nRight;
}

void CDesktopVoicePlayer::SetVolume(int nLeft, int nRight)
{
    m_nLeft = std::clamp(nLeft, 0, 100);
    m_nRight = std::clamp(nRight, 0, 100);
    m_output.setVolume(static_cast<float>(m_nLeft + m_nRight) / 200.0f);
}

bool CDesktopVoicePlayer::IsSettled() const
{
    if (m_player.error() != QMediaPlayer::NoError)
        return true;
    switch (m_player.mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::InvalidMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}
