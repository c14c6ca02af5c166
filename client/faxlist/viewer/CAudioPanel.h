#pragma once

#include "CStaticEx.h"

#include <QBasicTimer>
#include <QString>

#include <memory>

class CButtonEx;
class CSliderCtrlEx;
class CVoicePlayer;

// The page viewer's voice message panel at the bottom of its client area: play/pause, stop and
// mute buttons, the progress and volume sliders and the position/length text, over a player made
// for each recording shown. The volume lives here while the player is muted and is always given
// back to the player before it goes, so a muted player never keeps the muted volume.
class CAudioPanel : public CStaticEx
{
    Q_OBJECT
public:
    enum {
        IDC_AUDIO_PANEL = 150,
        IDC_AUDIO_PROGRESS = 151,
        IDC_AUDIO_VOLUME = 152,
        IDC_AUDIO_PLAY = 153,
        IDC_AUDIO_STOP = 154,
        IDC_AUDIO_MUTE = 155,
    };
    static constexpr int kPlayTimerMs = 50;

    // Creates the panel and its controls in the viewer's client area.
    explicit CAudioPanel(QWidget* pViewer);
    ~CAudioPanel() override;

    // Puts the panel across the bottom of a client of that size and shows it for a recording,
    // hides it otherwise; it can be resized from its edges unless the viewer's window is maximised.
    void LayoutAudioPanel(const QSize& client, bool bAudio, bool bParentMaximised);
    // Makes a player for the recording; false when none can be made or it cannot open the file.
    bool StartPlayer(const QString& strPath);
    // Gives the player its volume back and lets it go.
    void ReleasePlayer();
    // The recording is no longer shown: the player gets its volume back and stops.
    void CloseAudio();
    bool PlayAudio();
    void PauseAudio();
    void StopAudio();
    bool IsAudioPlaying() const;

    // The panel's buttons (play/pause, stop, mute; the sliders' ids do nothing).
    void OnAudioCommand(int nID);
    // The volume slider's drag.
    void OnVolumeScroll(int nCode, int nPos);
    // One tick of the playback timer: progress, position text, end of playing.
    void OnPlayTimer();

    bool HasPlayer() const { return m_pPlayer != nullptr; }
    bool IsPlayTimerRunning() const { return m_playTimer.isActive(); }
    QString TimeText() const { return m_strTime; }

    int m_nVolumeL = 0;
    int m_nVolumeR = 0;

    CSliderCtrlEx* m_wndProgress = nullptr;
    CSliderCtrlEx* m_wndVolume = nullptr;
    CButtonEx* m_btnPlay = nullptr;
    CButtonEx* m_btnStop = nullptr;
    CButtonEx* m_btnMute = nullptr;

protected:
    void DrawWnd(QPainter& dc) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QRect TimeRect() const;
    bool IsMuted() const;

    std::unique_ptr<CVoicePlayer> m_pPlayer;
    QBasicTimer m_playTimer;
    QString m_strTime;
};
