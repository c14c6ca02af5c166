#pragma once
// Qt Multimedia's player of voice messages: one output volume, so both channels keep what was set
// and the output plays at their mean.
#include "CVoicePlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>

class CDesktopVoicePlayer : public CVoicePlayer
{
public:
    CDesktopVoicePlayer();

    bool Open(const QString& path) override;
    bool Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;
    void GetLength(int& nHours, int& nMinutes, int& nSeconds) const override;
    void GetPosition(int& nHours, int& nMinutes, int& nSeconds) const override;
    void GetVolume(int& nLeft, int& nRight) const override;
    void SetVolume(int nLeft, int nRight) override;

private:
    bool IsSettled() const;

    QMediaPlayer m_player;
    QAudioOutput m_output;
    int m_nLeft = 100;
    int m_nRight = 100;
};
