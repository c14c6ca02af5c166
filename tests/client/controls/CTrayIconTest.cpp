/*
 * Tests the tray icon and its animator against a recording backend, so no desktop tray is needed.
 * The fixture installs a factory that gives CTrayIcon a FakeBackend, and that backend writes its
 * calls, pictures and tip into a log the test reads. One last test uses the real backend on a
 * platform without a tray and checks that it stays silent.
 */
#include "CTrayIcon.h"
#include "CTrayIconAnimator.h"
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The desktop's side of the tray, as calls.
struct TrayLog {
    QStringList calls;
    QList<QImage> icons;   // the icons shown
    QString tip;
};

// Stands in for the desktop and reports success for each call. It borrows the log, which must
// outlive it; the fixture owns the log, and the icons are locals of the test bodies, so they go
// first.
class FakeBackend : public TrayBackend {
public:
    explicit FakeBackend(TrayLog* log) : m_log(log) {}
    bool Available() override { return true; }
    bool Add(int id) override { return Log(QStringLiteral("add %1").arg(id)); }
    bool SetIcon(int id, const QIcon& icon) override
    {
        // Stored as a plain 16 x 16 image so that animation frames can be compared by their
        // pixels.
        m_log->icons << icon.pixmap(16, 16).toImage();
        return Log(QStringLiteral("icon %1").arg(id));
    }
    bool SetTip(int id, const QString& tip) override
    {
        m_log->tip = tip;
        return Log(QStringLiteral("tip %1").arg(id));
    }
    bool Remove(int id) override { return Log(QStringLiteral("remove %1").arg(id)); }

private:
    bool Log(const QString& call)
    {
        m_log->calls << call;
        return true;
    }
    TrayLog* m_log;
};

struct FakeTray : ::testing::Test {
    TrayLog log;
    void SetUp() override
    {
        // The factory captures the fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        CTrayIcon::SetBackendFactory([this] { return std::make_unique<FakeBackend>(&log); });
    }
    void TearDown() override { CTrayIcon::SetBackendFactory(nullptr); }
};

TEST_F(FakeTray, CreateWithoutAddRemovesWhateverTheArguments)
{
    CTrayIcon tray;
    tray.Create(nullptr, 1, true);
    // With the last argument false the icon that exists is removed: id 1, not the 99 passed here.
    tray.Create(nullptr, 99, false);
    EXPECT_EQ(log.calls, QStringList({"add 1", "remove 1"}));
    EXPECT_EQ(tray.GetId(), 1);
}

TEST_F(FakeTray, LongTipIsCutWhereShownAndKeptWhole)
{
    CTrayIcon tray;
    tray.Create(nullptr, 1, true);
    const QString tip = QString(70, QLatin1Char('x'));
    tray.SetIconAndTip(QIcon(), tip);
    // The desktop gets 63 of the 70 characters, while GetIconAndTip still returns all 70.
    EXPECT_EQ(log.tip.size(), 63);
    QIcon icon;
    QString stored;
    tray.GetIconAndTip(icon, stored);
    EXPECT_EQ(stored, tip);
}

TEST_F(FakeTray, AnimatorCyclesTheGroupAndPutsTheOldIconBack)
{
    CTrayIcon tray;
    tray.Create(nullptr, 1, true);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const QIcon original(picture);
    tray.SetIconAndTip(original, QStringLiteral("传真客户端"));
    {
        CIconGroup group;
        group.Load(191);
        ASSERT_EQ(group.GetCount(), 3);
        // Three icons have indexes 0 to 2; asking for index 3 gives a null icon.
        EXPECT_TRUE(group.GetIcon(3).isNull());
        CTrayIconAnimator animator(&tray, 191, QStringLiteral("收到新传真"));
        EXPECT_EQ(log.tip, QStringLiteral("收到新传真"));
        // Cleared so that index 0 is the first picture shown by the running animation, not the
        // original icon.
        log.icons.clear();
        animator.Start(20);
        QTest::qWait(150);
        // With three icons in the group the fourth picture is the first one again, so at least
        // four are needed to see the cycle close.
        EXPECT_GE(log.icons.size(), 4);   // round and round
        EXPECT_EQ(log.icons.at(0), log.icons.at(3));
        EXPECT_NE(log.icons.at(0), log.icons.at(1));
    }
    QIcon icon;
    QString tip;
    tray.GetIconAndTip(icon, tip);
    // The animator has left its scope by now, and its destructor put the old values back. Copies
    // of a QIcon share a cache key, so equal keys mean the same icon and not just a similar one.
    EXPECT_EQ(icon.cacheKey(), original.cacheKey());
    EXPECT_EQ(tip, QStringLiteral("传真客户端"));
    EXPECT_EQ(log.tip, QStringLiteral("传真客户端"));
}

TEST_F(FakeTray, AnimatorNeverStartedOnlyRestores)
{
    CTrayIcon tray;
    tray.Create(nullptr, 1, true);
    tray.SetIconAndTip(QIcon(), QStringLiteral("旧提示"));
    log.calls.clear();
    { CTrayIconAnimator animator(&tray, 4242, QStringLiteral("新提示")); }
    // The first tip is set on construction; the icon and the second tip come from the destructor.
    // No frame was shown in between.
    EXPECT_EQ(log.calls, QStringList({"tip 1", "icon 1", "tip 1"}));
    EXPECT_EQ(log.tip, QStringLiteral("旧提示"));
}

// Global because a Qt message handler is a plain function pointer, so the lambda cannot capture a
// local list.
QStringList g_messages;

// The desktop's own tray: where there is none (the offscreen platform has none) nothing is made,
// and nothing is written to the output, however often the icon is asked for.
TEST(SystemTray, WithoutATrayNothingIsShownAndNothingSaid)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        g_messages << text;
    });
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    {
        CTrayIcon tray;
        EXPECT_FALSE(tray.IsAvailable());
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(tray.Create(nullptr, 1, true));
            tray.SetIconAndTip(QIcon(picture), QStringLiteral("传真客户端"));
        }
        tray.Create(nullptr, 1, false);
    }
    // Put back after the tray icon is destroyed, so messages from its destructor would be caught
    // too.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join('|').toStdString();
}

} // namespace
