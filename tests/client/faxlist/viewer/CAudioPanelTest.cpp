/*
 * Drives a CAudioPanel against a fake voice player, first alone on a plain widget and then inside
 * a real CFaxPreview, and checks its layout, buttons, progress, volume and release of the player.
 * The fixture installs a factory in CVoicePlayer, so a panel that asks for a player gets a
 * FakePlayer whose PlayerState the test also holds. The test scripts a coming player through
 * m_next, and reads or changes the latest one through m_state. Timer ticks and scrolls are mostly
 * called directly, so no case waits for sound or real time.
 */
#include "CAudioPanel.h"

#include "CButtonEx.h"
#include "CFaxPreview.h"
#include "CServer.h"
#include "CSliderCtrlEx.h"
#include "CVoicePlayer.h"
#include "FaxPages.h"
#include "SaveScreen.h"
#include "WaveFile.h"

#include <QScrollBar>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the fake player was told and what it reports; shared with the test, it outlives the player.
struct PlayerState
{
    bool bCanOpen = true;
    bool bCanPlay = true;
    QString strOpened;
    bool bPlaying = false;
    int nPlays = 0, nPauses = 0, nStops = 0;
    int nLength = 0;     // seconds
    int nPosition = 0;   // seconds
    // The two channels start unequal so that a swap, or a copy of one into the other, shows up in
    // the tests.
    int nLeft = 70, nRight = 60;
    bool bReleased = false;
    // Stay at -1 until the player is destroyed, which keeps "not released" apart from "released
    // while silent" (0).
    int nReleasedLeft = -1, nReleasedRight = -1;
};

// Keeps no state of its own: everything goes through the shared PlayerState, so a test can change
// what the player reports between two calls of the panel.
class FakePlayer : public CVoicePlayer
{
public:
    explicit FakePlayer(std::shared_ptr<PlayerState> state)
        : m_state(std::move(state))
    {
    }
    // Takes a snapshot of the volume at the moment of destruction. That is how the tests prove the
    // panel restored the volume before letting go of the player, not after.
    ~FakePlayer() override
    {
        m_state->bReleased = true;
        m_state->nReleasedLeft = m_state->nLeft;
        m_state->nReleasedRight = m_state->nRight;
    }
    bool Open(const QString& path) override
    {
        m_state->strOpened = path;
        return m_state->bCanOpen;
    }
    // The attempt is counted even when bCanPlay is false; a refused start also leaves bPlaying
    // false.
    bool Play() override
    {
        ++m_state->nPlays;
        m_state->bPlaying = m_state->bCanPlay;
        return m_state->bCanPlay;
    }
    void Pause() override
    {
        ++m_state->nPauses;
        m_state->bPlaying = false;
    }
    // Unlike Pause, this rewinds to 0. The panel's timer depends on that difference: not playing
    // at 0 means finished, not playing above 0 means paused.
    void Stop() override
    {
        ++m_state->nStops;
        m_state->bPlaying = false;
        m_state->nPosition = 0;
    }
    bool IsPlaying() const override { return m_state->bPlaying; }
    void GetLength(int& h, int& m, int& s) const override { Split(m_state->nLength, h, m, s); }
    void GetPosition(int& h, int& m, int& s) const override { Split(m_state->nPosition, h, m, s); }
    void GetVolume(int& l, int& r) const override
    {
        l = m_state->nLeft;
        r = m_state->nRight;
    }
    void SetVolume(int l, int r) override
    {
        m_state->nLeft = l;
        m_state->nRight = r;
    }

private:
    // Splits whole seconds into clock parts; 3661 gives 1, 1, 1 and 10805 gives 3, 0, 5.
    static void Split(int n, int& h, int& m, int& s)
    {
        h = n / 3600;
        m = n / 60 % 60;
        s = n % 60;
    }
    std::shared_ptr<PlayerState> m_state;
};

class CAudioPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory captures this fixture and is installed globally, so TearDown must remove it;
        // otherwise a later player would be made through a dead fixture.
        CVoicePlayer::SetFactory([this] {
            // m_next is copied, so changing it affects only players made afterwards. To change the
            // current player, write to m_state.
            m_state = std::make_shared<PlayerState>(m_next);
            return std::make_unique<FakePlayer>(m_state);
        });
        m_viewer.resize(480, 200);
        // Owned by m_viewer through Qt's parent link, so it is not deleted here.
        m_panel = new CAudioPanel(&m_viewer);
        m_panel->LayoutAudioPanel(m_viewer.size(), true, false);
    }
    void TearDown() override { CVoicePlayer::SetFactory(nullptr); }

    // The file need not exist, as the fake only records the path. Each successful call in these
    // tests brings a new player, and m_state then points to the new state.
    bool Start()
    {
        return m_panel->StartPlayer(QStringLiteral("/voice.wav"));
    }

    PlayerState m_next;                   // how the next player behaves
    // Null until the first player is made, so a test must call Start or open a recording before
    // reading it.
    std::shared_ptr<PlayerState> m_state; // the player made last
    QWidget m_viewer;
    CAudioPanel* m_panel = nullptr;
};

} // namespace

// The strip is 59 high and as wide as the client: in a client of 480 by 200 its top is at 141. The
// progress slider leaves 37 on both sides, hence 480 - 74 = 406 wide.
TEST_F(CAudioPanelTest, PanelLiesAcrossTheBottomOfTheClient)
{
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("150"));
    EXPECT_EQ(m_panel->geometry(), QRect(0, 200 - 59, 480, 59));
    EXPECT_EQ(m_panel->m_wndVolume->geometry(), QRect(107, 29, 78, 14));
    EXPECT_EQ(m_panel->m_wndProgress->geometry(), QRect(37, 1, 480 - 74, 13));
    EXPECT_EQ(m_panel->m_btnPlay->geometry(), QRect(10, 20, 29, 30));
    EXPECT_EQ(m_panel->m_btnStop->geometry(), QRect(43, 24, 22, 23));
    EXPECT_EQ(m_panel->m_btnMute->geometry(), QRect(79, 24, 21, 22));
    EXPECT_EQ(m_panel->m_wndProgress->GetRangeMax(), 1000);
    EXPECT_EQ(m_panel->m_wndVolume->GetRangeMax(), 100);
    EXPECT_TRUE(m_panel->GetWndFlags() & CStaticEx::FlagResize);
    // Not resizable from its edges while the viewer's window is maximised; hidden for pages.
    m_panel->LayoutAudioPanel(QSize(600, 300), true, true);
    EXPECT_FALSE(m_panel->GetWndFlags() & CStaticEx::FlagResize);
    EXPECT_EQ(m_panel->geometry(), QRect(0, 300 - 59, 600, 59));
    m_panel->LayoutAudioPanel(QSize(600, 300), false, false);
    EXPECT_TRUE(m_panel->isHidden());
    // A viewer narrower than the progress slider's margins leaves the slider no width.
    m_panel->LayoutAudioPanel(QSize(60, 300), true, false);
    // 60 - 74 would be -14, so the width has to be held at 0.
    EXPECT_EQ(m_panel->m_wndProgress->width(), 0);
}

// Progress is position * 1000 / length, rounded down and held at 1000; a length of 0 gives 0
// instead of a division. The timer ends only when the player is not playing and stands at 0.
TEST_F(CAudioPanelTest, ProgressFollowsThePlayerAndStopsAtTheStart)
{
    struct Case {
        const char* name;
        int nLength, nPosition;
        bool bPlaying;
        int nProgress;
        const char* text;
        bool bTimerRuns;
    };
    // For "hours", 3661 * 1000 / 10805 is 338.8, shown as 338. For "position past the length",
    // 1500 is cut to 1000 while the text still shows the real position.
    const Case cases[] = {
        {"half way", 100, 50, true, 500, "00:00:50/00:01:40", true},
        {"hours", 3 * 3600 + 5, 3600 + 61, true, 338, "01:01:01/03:00:05", true},
        {"truncated", 3, 1, true, 333, "00:00:01/00:00:03", true},
        {"paused above 0 keeps ticking", 100, 20, false, 200, "00:00:20/00:01:40", true},
        {"at the start, playing", 100, 0, true, 0, "00:00:00/00:01:40", true},
        {"at the start, not playing: done", 100, 0, false, 0, "00:00:00/00:01:40", false},
        {"position past the length", 100, 150, true, 1000, "00:02:30/00:01:40", true},
        {"length not known yet", 0, 0, true, 0, "00:00:00/00:00:00", true},
        {"under a second, ended", 0, 0, false, 0, "00:00:00/00:00:00", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start()) << c.name;
        m_panel->m_btnPlay->SetCheck(1);
        m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PLAY);   // starts the timer
        ASSERT_TRUE(m_panel->IsPlayTimerRunning()) << c.name;
        // Set after the play command, because Play itself sets bPlaying; set earlier, the cases
        // that are not playing would be overwritten.
        m_state->nLength = c.nLength;
        m_state->nPosition = c.nPosition;
        m_state->bPlaying = c.bPlaying;
        m_panel->OnPlayTimer();
        EXPECT_EQ(m_panel->m_wndProgress->GetPos(), c.nProgress) << c.name;
        EXPECT_EQ(m_panel->TimeText(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(m_panel->IsPlayTimerRunning(), c.bTimerRuns) << c.name;
        EXPECT_EQ(m_panel->m_btnPlay->GetCheck(), c.bTimerRuns ? 1 : 0) << c.name;
        // Ends this case's timer, so the next case's check that it runs proves its own play
        // command started it.
        m_panel->StopAudio();
    }
}

TEST_F(CAudioPanelTest, ButtonsPlayPauseAndStop)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_state->strOpened, QStringLiteral("/voice.wav"));
    // 400 is a marker: without it the later check for 0 would pass even if the command never
    // touched the slider.
    m_panel->m_wndProgress->SetPos(400);
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PLAY);
    EXPECT_EQ(m_state->nPlays, 1);
    EXPECT_EQ(m_panel->m_btnPlay->GetCheck(), 1);
    EXPECT_TRUE(m_panel->IsPlayTimerRunning());
    EXPECT_EQ(m_panel->m_wndProgress->GetPos(), 0);   // each press puts the progress back; the next tick sets it

    m_panel->m_wndProgress->SetPos(400);
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PLAY);   // again: pause
    EXPECT_EQ(m_state->nPauses, 1);
    EXPECT_EQ(m_panel->m_btnPlay->GetCheck(), 0);
    // Pausing leaves the timer on; stopping, below, is what ends it.
    EXPECT_TRUE(m_panel->IsPlayTimerRunning());
    EXPECT_EQ(m_panel->m_wndProgress->GetPos(), 0);

    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PLAY);
    EXPECT_EQ(m_state->nPlays, 2);
    m_panel->m_wndProgress->SetPos(400);
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_STOP);
    EXPECT_EQ(m_state->nStops, 1);
    EXPECT_FALSE(m_state->bPlaying);
    EXPECT_EQ(m_panel->m_btnPlay->GetCheck(), 0);
    EXPECT_FALSE(m_panel->IsPlayTimerRunning());
    EXPECT_EQ(m_panel->m_wndProgress->GetPos(), 0);

    // The next recording starts without the last one's position text.
    m_state->nLength = 10;
    // The timer is off after the stop, so the tick is made by hand to leave a position text for
    // the next Start to clear.
    m_panel->OnPlayTimer();
    EXPECT_FALSE(m_panel->TimeText().isEmpty());
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_panel->TimeText().isEmpty());

    // The sliders' own ids do nothing; a player that does not start leaves the button up.
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PROGRESS);
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_VOLUME);
    m_state->bCanPlay = false;
    // The button is put down first, so the check below shows that the failed start raised it
    // again.
    m_panel->m_btnPlay->SetCheck(1);
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PLAY);
    EXPECT_EQ(m_panel->m_btnPlay->GetCheck(), 0);
    EXPECT_FALSE(m_panel->IsPlayTimerRunning());

    // A click on the play button itself reaches the player.
    m_state->bCanPlay = true;
    QTest::mouseClick(m_panel->m_btnPlay, Qt::LeftButton, {}, QPoint(14, 15));
    // Waits with the event loop running, so the click may reach the player later than the mouse
    // call returns.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_state->bPlaying; }));
    EXPECT_EQ(m_panel->m_btnPlay->GetCheck(), 1);
}

TEST_F(CAudioPanelTest, VolumeAndMute)
{
    ASSERT_TRUE(Start());
    // The player's own volume is read when it is made.
    EXPECT_EQ(m_panel->m_nVolumeL, 70);
    EXPECT_EQ(m_panel->m_nVolumeR, 60);
    // The single slider shows the left channel, 70, not the right one or an average.
    EXPECT_EQ(m_panel->m_wndVolume->GetPos(), 70);

    struct Step {
        const char* name;
        enum { Drag, Mute, Unmute } action;
        int nPos;
        int nVolume;          // m_nVolumeL = m_nVolumeR after the step (-1: left as read)
        int nLeft, nRight;    // the player's volume after the step
    };
    // The steps run in order on one player, each starting from the state the last one left. A drag
    // sets both channels alike, and while muted it changes only the panel's remembered volume: 40
    // becomes 30 while the player stays at 0, and unmuting then sends 30.
    const Step steps[] = {
        {"drag", Step::Drag, 40, 40, 40, 40},
        {"mute", Step::Mute, 0, 40, 0, 0},
        {"drag while muted keeps the player silent", Step::Drag, 30, 30, 0, 0},
        {"unmute applies the last drag", Step::Unmute, 0, 30, 30, 30},
        {"mute again", Step::Mute, 0, 30, 0, 0},
    };
    for (const Step& s : steps) {
        switch (s.action) {
        case Step::Drag:
            m_panel->OnVolumeScroll(SB_THUMBTRACK, s.nPos);
            break;
        case Step::Mute:
            m_panel->m_btnMute->SetCheck(1);
            m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_MUTE);
            break;
        case Step::Unmute:
            m_panel->m_btnMute->SetCheck(0);
            m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_MUTE);
            break;
        }
        EXPECT_EQ(m_panel->m_nVolumeL, s.nVolume) << s.name;
        EXPECT_EQ(m_panel->m_nVolumeR, s.nVolume) << s.name;
        EXPECT_EQ(m_state->nLeft, s.nLeft) << s.name;
        EXPECT_EQ(m_state->nRight, s.nRight) << s.name;
    }
    // Other scroll codes change nothing.
    m_panel->OnVolumeScroll(8 /* end of scroll */, 90);
    EXPECT_EQ(m_panel->m_nVolumeL, 30);

    // Released while muted: the player gets the volume back first.
    const std::shared_ptr<PlayerState> muted = m_state;
    m_panel->ReleasePlayer();
    EXPECT_TRUE(muted->bReleased);
    // The last step left the player at 0 and the panel remembering 30, so 30 here means the volume
    // was restored before destruction.
    EXPECT_EQ(muted->nReleasedLeft, 30);
    EXPECT_EQ(muted->nReleasedRight, 30);
    EXPECT_FALSE(m_panel->HasPlayer());

    // Without a player the buttons have no effect.
    m_panel->m_btnMute->SetCheck(0);
    m_panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_MUTE);
    m_panel->OnVolumeScroll(SB_THUMBTRACK, 10);
    EXPECT_EQ(m_panel->m_nVolumeL, 30);
    EXPECT_FALSE(m_panel->PlayAudio());
    // Must simply return when there is no player to ask for a position.
    m_panel->OnPlayTimer();
}

TEST_F(CAudioPanelTest, ViewerPlaysVoiceMessagesAndShowsPagesWithoutThePanel)
{
    UserInfo_s user;
    user.LoginID = QStringLiteral("viewer");
    CServer::SetUserInfo(user, false);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(WaveFile::Write(wav, 2));
    const QString tif = dir.filePath(QStringLiteral("page.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(tif, {FaxPages::MakePage(1728, 2200, 1)}));

    // This view brings its own panel; the fixture's m_panel plays no part here. The factory is
    // shared, so m_state follows the player this view makes.
    CFaxPreview view;
    view.resize(520, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    CAudioPanel* panel = view.AudioPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());

    // A recording has no page to scroll: the bars of the page shown before go.
    ASSERT_TRUE(view.OpenFaxFile(tif, 0, false));
    // Lets pending layout events run, since the scroll bars' visibility is checked next.
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.verticalScrollBar()->isVisible());
    ASSERT_TRUE(view.OpenFaxFile(wav, 7, false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view.m_bAudio);
    EXPECT_EQ(view.m_nPageCount, 0);
    EXPECT_EQ(m_state->strOpened, wav);
    EXPECT_TRUE(panel->isVisible());
    // Measured against the viewport, because that is the panel's client area, not the whole view.
    EXPECT_EQ(panel->geometry(), QRect(0, view.viewport()->height() - 59, view.viewport()->width(), 59));
    EXPECT_FALSE(view.IsCommandEnabled(ID_VIEW_ZOOMIN));
    EXPECT_FALSE(view.ReloadFax());   // a recording is no page
    EXPECT_TRUE(view.m_bAudio);

    m_state->nLength = 125;
    m_state->nPosition = 50;
    panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_PLAY);
    panel->OnPlayTimer();
    // 50 * 1000 / 125 = 400.
    EXPECT_EQ(panel->m_wndProgress->GetPos(), 400);
    // Above the player the recording's picture stands in the middle, on a plain ground.
    const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = QImage(QStringLiteral(":/bitmaps/voice-message.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    // Works out where the picture should lie: centred in the area from the top of the viewport
    // down to the panel. Both images are in the same pixel format so that colours compare exactly.
    QRect place(QPoint(0, 0), picture.size());
    place.moveCenter(QRect(0, 0, shown.width(), panel->y()).center());
    const QPoint topLeft = place.topLeft();
    for (const QPoint at : {QPoint(35, 48), QPoint(16, 10), QPoint(70, 80)})
        EXPECT_EQ(shown.pixel(topLeft + at), picture.pixel(at)) << at.x() << "," << at.y();
    // Compares opposite corners of that area, a few pixels in from its edges.
    EXPECT_EQ(shown.pixel(2, 2), shown.pixel(shown.width() - 3, panel->y() - 3)) << "one plain ground";
    SaveScreen(&view, QStringLiteral("CFaxPreview-voice"));

    // Closing stops the player and keeps it until the next file; a page then hides the panel
    // and releases the player after giving back its volume.
    panel->m_btnMute->SetCheck(1);
    panel->OnAudioCommand(CAudioPanel::IDC_AUDIO_MUTE);
    // Kept under its own name because the next recording opened replaces m_state.
    const std::shared_ptr<PlayerState> first = m_state;
    view.CloseFax();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(first->bPlaying);
    EXPECT_FALSE(first->bReleased);
    // Muting had set 0; closing already gives back 70 although the player still exists.
    EXPECT_EQ(first->nLeft, 70);
    ASSERT_TRUE(view.OpenFaxFile(tif, 0, false));
    EXPECT_FALSE(view.m_bAudio);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(first->bReleased);
    EXPECT_EQ(first->nReleasedLeft, 70);
    // No drag took place, so the unequal channels come back as they were read, 70 and 60.
    EXPECT_EQ(first->nReleasedRight, 60);
    EXPECT_FALSE(panel->HasPlayer());

    // A player that cannot open the recording fails the open; the panel still shows.
    m_next.bCanOpen = false;
    // The refusal is set in m_next because the earlier player is gone and this open makes a new
    // one.
    EXPECT_FALSE(view.OpenFaxFile(wav, 7, false));
    EXPECT_TRUE(panel->isVisible());
}
