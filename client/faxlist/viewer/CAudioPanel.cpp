/*
 * Plays a voice message from a panel at the bottom of the viewer. StartPlayer opens a new player
 * for a file, PlayAudio starts it together with a timer, and each tick reads position and length,
 * moves the progress slider, redraws the time and ends the timer when playing is over. Clicks and
 * volume drags arrive as signals from the child controls. The wanted volume is held in m_nVolumeL
 * and m_nVolumeR, apart from the player's own, which is 0 while muted; it must be handed back
 * before a player is dropped.
 */
#include "CAudioPanel.h"

#include "CButtonEx.h"
#include "CSliderCtrlEx.h"
#include "CVoicePlayer.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Pictures of the panel (left cap, tiled middle, right cap), the sliders (thumb normal, hovered,
// pressed, disabled, channel) and the buttons' sheets (normal, hovered, pressed, disabled, mask).
constexpr int kPanelLeft = 151, kPanelMiddle = 153, kPanelRight = 152;
// The disabled thumb reuses the normal picture, so 160 and 163 each stand twice in their rows.
constexpr int kProgressBitmaps[] = {160, 162, 161, 160, 159};
constexpr int kVolumeBitmaps[] = {163, 165, 164, 163, 166};
constexpr int kSheetNormal = 158, kSheetHover = 157, kSheetPressed = 156, kSheetDisabled = 155, kSheetMask = 154;
constexpr COLORREF kKeyColor = 0xFF00FF;
constexpr quint32 kButtonFlags = 0x60004;
constexpr int kPanelWidth = 279, kPanelHeight = 59;
// The position text fills the panel's right 250 pixels below its top 15.
constexpr int kTimeWidth = 250, kTimeTop = 15;

CButtonEx* MakeButton(CAudioPanel* panel, int nID, QPoint at, QRect source, bool bCheck)
{
    auto* button = new CButtonEx(panel);
    button->ModifyWndFlags(0, kButtonFlags | (bCheck ? quint32(CButtonEx::FlagCheckBox) : 0u));
    button->Create(panel, QRect(at, QSize(0, 0)), nID);
    // A QRect made from two corner points returns those same corners, so the play button passes
    // 10, 20, 39, 50. The source is a place on the sheets and not on the panel: mute sits at x =
    // 79 but is cut from x = 140.
    button->SetBitmaps(kSheetNormal, kSheetHover, kSheetPressed, kSheetDisabled, kSheetMask, kKeyColor, source.left(),
                       source.top(), source.right(), source.bottom());
    QObject::connect(button, &CBaseWnd::Command, panel, [panel](int id, int) { panel->OnAudioCommand(id); });
    return button;
}

CSliderCtrlEx* MakeSlider(CAudioPanel* panel, int nID, const int (&bitmaps)[5], const QMargins& thumb, int nMax)
{
    auto* slider = new CSliderCtrlEx(panel);
    slider->SetBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], bitmaps[4]);
    slider->ModifyWndFlags(0, CBaseWnd::FlagParentBackground);
    slider->SetMargins(thumb, QMargins());
    slider->SetRange(0, nMax, false);
    slider->SetPos(0);
    slider->Create(panel, QRect(), nID);
    return slider;
}

int Seconds(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

} // namespace

CAudioPanel::CAudioPanel(QWidget* pViewer)
    : CStaticEx(pViewer)
{
    SetBitmaps(kPanelLeft, kPanelMiddle, kPanelRight);
    ModifyWndFlags(0, FlagThreePieces | FlagBackBuffer);
    Create(pViewer, QRect(0, 0, kPanelWidth, kPanelHeight), IDC_AUDIO_PANEL);
    EnableResize(EdgeLeft | EdgeRight | EdgeBottom, pViewer);

    // The progress slider counts thousandths of the recording's length, the volume slider runs
    // from 0 to 100. Both are made without a size and get their places in LayoutAudioPanel.
    m_wndProgress = MakeSlider(this, IDC_AUDIO_PROGRESS, kProgressBitmaps, QMargins(3, 0, 5, 0), 1000);
    m_wndVolume = MakeSlider(this, IDC_AUDIO_VOLUME, kVolumeBitmaps, QMargins(), 100);
    connect(m_wndVolume, &CBaseWnd::HScroll, this, &CAudioPanel::OnVolumeScroll);
    // Sources (left, top)-(right, bottom) on the sheets.
    m_btnPlay = MakeButton(this, IDC_AUDIO_PLAY, QPoint(10, 20), QRect(QPoint(10, 20), QPoint(39, 50)), true);
    m_btnStop = MakeButton(this, IDC_AUDIO_STOP, QPoint(43, 24), QRect(QPoint(43, 24), QPoint(65, 47)), false);
    m_btnMute = MakeButton(this, IDC_AUDIO_MUTE, QPoint(79, 24), QRect(QPoint(140, 24), QPoint(161, 46)), true);
    m_btnStop->setFocusPolicy(Qt::TabFocus);
    m_btnMute->setFocusPolicy(Qt::TabFocus);
    hide();
}

CAudioPanel::~CAudioPanel()
{
    m_playTimer.stop();
    // Letting the member destroy the player would skip giving it back its volume.
    ReleasePlayer();
}

void CAudioPanel::LayoutAudioPanel(const QSize& client, bool bAudio, bool bParentMaximised)
{
    if (bAudio) {
        // The panel keeps its own height: in a client 600 high a panel of 59 starts at y = 541.
        // The progress slider leaves 37 pixels free on either side, so a client 800 wide gives it
        // 726.
        setGeometry(0, client.height() - height(), client.width(), height());
        m_wndVolume->setGeometry(107, 29, 78, 14);
        m_wndProgress->setGeometry(37, 1, std::max(0, client.width() - 74), 13);
        show();
    } else {
        hide();
    }
    const quint32 resize = FlagResize;
    // The first argument takes flags away and the second adds them, so a maximised viewer loses
    // FlagResize and any other gets it.
    ModifyWndFlags(bParentMaximised ? resize : 0u, bParentMaximised ? 0u : resize);
}

// Call ReleasePlayer first: the assignment below drops an earlier player without giving it its
// volume back. After a failure HasPlayer tells the two reasons apart, no player at all or a file
// that would not open.
bool CAudioPanel::StartPlayer(const QString& strPath)
{
    // The position text belongs to the recording that was playing.
    m_strTime.clear();
    update();
    m_pPlayer = CVoicePlayer::Create();
    if (!m_pPlayer)
        return false;
    // A player that cannot open the file stays until it is released.
    if (!m_pPlayer->Open(strPath))
        return false;
    m_pPlayer->GetVolume(m_nVolumeL, m_nVolumeR);
    m_wndVolume->SetPos(m_nVolumeL);
    m_btnPlay->SetCheck(0);
    m_wndProgress->SetPos(0);
    return true;
}

void CAudioPanel::ReleasePlayer()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->SetVolume(m_nVolumeL, m_nVolumeR);
    m_pPlayer.reset();
}

void CAudioPanel::CloseAudio()
{
    hide();
    // The player is stopped but kept, so HasPlayer stays true until ReleasePlayer.
    if (m_pPlayer) {
        m_pPlayer->SetVolume(m_nVolumeL, m_nVolumeR);
        StopAudio();
    }
}

bool CAudioPanel::PlayAudio()
{
    const bool bPlaying = m_pPlayer && m_pPlayer->Play();
    // A click has checked the button already; it stays up when nothing plays.
    m_btnPlay->SetCheck(bPlaying ? 1 : 0);
    if (bPlaying)
        m_playTimer.start(kPlayTimerMs, this);
    return bPlaying;
}

void CAudioPanel::PauseAudio()
{
    // The timer is left running through a pause; OnPlayTimer ends it only when the progress is 0
    // and nothing plays.
    if (m_pPlayer)
        m_pPlayer->Pause();
    m_btnPlay->SetCheck(0);
}

void CAudioPanel::StopAudio()
{
    if (m_pPlayer)
        m_pPlayer->Stop();
    m_btnPlay->SetCheck(0);
    m_playTimer.stop();
}

bool CAudioPanel::IsAudioPlaying() const
{
    return m_pPlayer && m_pPlayer->IsPlaying();
}

bool CAudioPanel::IsMuted() const
{
    return m_btnMute->GetCheck() != 0;
}

void CAudioPanel::OnAudioCommand(int nID)
{
    switch (nID) {
    case IDC_AUDIO_PLAY:
        m_wndProgress->SetPos(0);
        if (IsAudioPlaying())
            PauseAudio();
        else
            PlayAudio();
        break;
    case IDC_AUDIO_STOP:
        m_wndProgress->SetPos(0);
        StopAudio();
        break;
    case IDC_AUDIO_MUTE:
        if (m_pPlayer) {
            // The click has already switched the button, so IsMuted gives the new state.
            if (IsMuted())
                m_pPlayer->SetVolume(0, 0);
            else
                m_pPlayer->SetVolume(m_nVolumeL, m_nVolumeR);
        }
        break;
    default:
        break;
    }
}

void CAudioPanel::OnVolumeScroll(int nCode, int nPos)
{
    if (nCode != SB_THUMBTRACK || !m_pPlayer)
        return;
    // Both channels take the slider's value. Dragging to 40 while muted only stores 40, and the
    // player gets it when mute is released.
    m_nVolumeL = m_nVolumeR = nPos;
    if (!IsMuted())
        m_pPlayer->SetVolume(nPos, nPos);
}

void CAudioPanel::OnPlayTimer()
{
    if (!m_pPlayer)
        return;
    int lh = 0, lm = 0, ls = 0, ph = 0, pm = 0, ps = 0;
    m_pPlayer->GetLength(lh, lm, ls);
    m_pPlayer->GetPosition(ph, pm, ps);
    const int nLength = Seconds(lh, lm, ls);
    // A recording shorter than a second (or whose length is not known yet) shows no progress.
    const int nProgress = nLength > 0 ? static_cast<int>(Seconds(ph, pm, ps) * 1000.0 / nLength) : 0;
    m_wndProgress->SetPos(nProgress);
    m_strTime = QString::asprintf("%02d:%02d:%02d/%02d:%02d:%02d", ph, pm, ps, lh, lm, ls);
    repaint(TimeRect());
    // Progress 0 alone is not the end, since a recording that has just started shows it too; the
    // player must also have stopped playing.
    if (nProgress == 0 && !m_pPlayer->IsPlaying()) {
        m_btnPlay->SetCheck(0);
        m_playTimer.stop();
    }
}

void CAudioPanel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_playTimer.timerId())
        OnPlayTimer();
    else
        CStaticEx::timerEvent(event);
}

QRect CAudioPanel::TimeRect() const
{
    // Both corners are inclusive: a panel 279 wide gives x from 29 to 278, which is 250 pixels.
    return QRect(QPoint(width() - kTimeWidth, kTimeTop), QPoint(width() - 1, height() - 1));
}

void CAudioPanel::DrawWnd(QPainter& dc)
{
    // The panel's picture goes first, or it would cover the text.
    CStaticEx::DrawWnd(dc);
    if (m_strTime.isEmpty())
        return;
    dc.setPen(Qt::black);
    dc.drawText(TimeRect(), Qt::AlignCenter | Qt::TextSingleLine, m_strTime);
}
