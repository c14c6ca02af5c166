#include "CVoicePlayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

void SplitSeconds(qint64 nMs, int& nHours, int& nMinutes, int& nSeconds)
{
    const qint64 total = std::max<qint64>(0, nMs) / 1000;
    nHours = static_cast<int>(total / 3600);
    nMinutes = static_cast<int>(total / 60 % 60);
    nSeconds = static_cast<int>(total % 60);
}

// Qt Multimedia's player: one output volume, so both channels keep what was set and the output
// plays at their mean.
class CDesktopVoicePlayer : public CVoicePlayer
{
public:
    CDesktopVoicePlayer()
    {
        m_player.setAudioOutput(&m_output);
    }

    bool Open(const QString& path) override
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
    bool Play() override
    {
        m_player.play();
        return m_player.error() == QMediaPlayer::NoError;
    }
    void Pause() override { m_player.pause(); }
    void Stop() override { m_player.stop(); }
    bool IsPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void GetLength(int& nHours, int& nMinutes, int& nSeconds) const override
    {
        SplitSeconds(m_player.duration(), nHours, nMinutes, nSeconds);
    }
    // Stopped, or played to the end, the recording is back at its start.
    void GetPosition(int& nHours, int& nMinutes, int& nSeconds) const override
    {
        const bool bStopped = m_player.playbackState() == QMediaPlayer::StoppedState;
        SplitSeconds(bStopped ? 0 : m_player.position(), nHours, nMinutes, nSeconds);
    }
    void GetVolume(int& nLeft, int& nRight) const override
    {
        nLeft = m_nLeft;
        nRight = m_nRight;
    }
    void SetVolume(int nLeft, int nRight) override
    {
        m_nLeft = std::clamp(nLeft, 0, 100);
        m_nRight = std::clamp(nRight, 0, 100);
        m_output.setVolume(static_cast<float>(m_nLeft + m_nRight) / 200.0f);
    }

private:
    // Long enough for a slow start of the media framework; a recording that is still not loaded
    // by then counts as unreadable.
    static constexpr int kLoadTimeoutMs = 5000;

    bool IsSettled() const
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

    QMediaPlayer m_player;
    QAudioOutput m_output;
    int m_nLeft = 100;
    int m_nRight = 100;
};

std::function<std::unique_ptr<CVoicePlayer>()>& Factory()
{
    static std::function<std::unique_ptr<CVoicePlayer>()> factory;
    return factory;
}

} // namespace

std::unique_ptr<CVoicePlayer> CVoicePlayer::Create()
{
    if (Factory())
        return Factory()();
    return std::make_unique<CDesktopVoicePlayer>();
}

void CVoicePlayer::SetFactory(std::function<std::unique_ptr<CVoicePlayer>()> factory)
{
    Factory() = std::move(factory);
}
