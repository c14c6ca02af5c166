#include "CFaxPreviewFrame.h"
#include "CKeyLocks.h"
#include "CPaneFrame.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kPaneId = 32786;

// A pane as the fax windows have one: made with its arguments and its parent, set up once docked.
class Pane : public QWidget {
public:
    Pane(int tag, QWidget* parent) : QWidget(parent), m_tag(tag) {}
    void InitPane() { m_parentAtInit = parentWidget(); }
    int m_tag;
    QWidget* m_parentAtInit = nullptr;
};

class Frame : public CPaneFrame {
public:
    Frame()
    {
        CreateStatusBar();
        m_pane = DockPane<Pane>(kPaneId, 7);
        StartCommandUpdates();
    }
    void UpdateCommandUI() override
    {
        ++m_updates;
        ShowIndicators();
    }
    Pane* m_pane;
    int m_updates = 0;
};

TEST(PaneFrameTest, ThePaneStaysFixedAtTheTopAndTheCommandsFollowOnTheirOwn)
{
    CKeyLocks::SetSource([](CKeyLocks::Lock lock) { return lock == CKeyLocks::Num; });
    Frame frame;
    frame.resize(600, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    // The pages are the window's client.
    ASSERT_NE(frame.PreviewFrame(), nullptr);
    EXPECT_EQ(frame.centralWidget(), frame.PreviewFrame());
    EXPECT_EQ(frame.GetPreview(), frame.PreviewFrame()->GetPreview());

    auto* dock = frame.findChild<QDockWidget*>(QString::number(kPaneId));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), frame.m_pane);
    EXPECT_EQ(frame.m_pane->m_tag, 7);
    EXPECT_EQ(frame.m_pane->m_parentAtInit, dock) << "set up once in its dock";
    EXPECT_EQ(frame.dockWidgetArea(dock), Qt::TopDockWidgetArea);
    EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures) << "not moved, floated or closed";
    EXPECT_EQ(dock->allowedAreas(), Qt::TopDockWidgetArea);
    ASSERT_NE(dock->titleBarWidget(), nullptr);
    EXPECT_EQ(dock->titleBarWidget()->sizeHint(), QSize()) << "no title";

    EXPECT_EQ(frame.findChild<QStatusBar*>(QStringLiteral("59393")), frame.statusBar());
    // Twice a second the commands and the indicators follow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.m_updates >= 2; }, 3000));
    auto indicator = [&](int id) { return frame.statusBar()->findChild<QLabel*>(QString::number(id))->text(); };
    EXPECT_EQ(indicator(59137), QString());
    EXPECT_EQ(indicator(59138), QStringLiteral("NUM"));
    EXPECT_EQ(indicator(59139), QString());

    // Becoming active brings them up to date at once.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    const int before = frame.m_updates;
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&frame, &activation);
    EXPECT_EQ(frame.m_updates, before + 1);

    // Closed, the updates stop (the window's loss of activation is passed on first).
    frame.close();
    QTest::qWait(100);
    const int atClose = frame.m_updates;
    QTest::qWait(1200);
    EXPECT_EQ(frame.m_updates, atClose);
    CKeyLocks::SetSource(nullptr);
}

} // namespace
