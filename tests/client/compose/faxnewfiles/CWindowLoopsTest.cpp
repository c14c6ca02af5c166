// Two loops of one window, the later one ending while the earlier still runs (a file dialog opened
// from the conversion's progress window, say): the window closed meanwhile is not freed, and its
// earlier loop still sees the close and the stop, until that loop has returned too.
#include "CWindowLoops.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs an event loop of the window's own under a guard, as its questions and dialogs do; while it
// runs, inside is called once. Returns what the guard says once the loop has returned.
struct LoopEnd {
    bool closed = false;
    bool stopped = false;
};
LoopEnd RunLoop(QWidget* widget, const std::function<void()>& inside)
{
    const CWindowLoops::Guard guard(widget);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        inside();
        loop.quit();
    });
    loop.exec();
    return {guard.Closed(), guard.Stopped()};
}

TEST(WindowLoops, TheWindowClosedUnderTwoLoopsWaitsForTheEarlierOneAfterTheLaterEnded)
{
    for (const bool freeIt : {true, false}) {
        SCOPED_TRACE(freeIt ? "freed once closed" : "kept once closed");
        auto* window = new QWidget;
        window->show();
        QPointer<QWidget> alive(window);
        bool freedUnderEarlier = true;
        LoopEnd later;
        const LoopEnd earlier = RunLoop(window, [&] {
            later = RunLoop(window, [&] {
                EXPECT_TRUE(CWindowLoops::IsRunning(window));
                CWindowLoops::Find(window)->Close(freeIt);
            });
            // Back in the earlier loop, whose events (deferred deletions among them) are served.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            freedUnderEarlier = alive.isNull();
            EXPECT_TRUE(!alive.isNull() && CWindowLoops::IsRunning(window)) << "the earlier loop still runs";
        });
        EXPECT_TRUE(later.closed);
        EXPECT_TRUE(later.stopped);
        EXPECT_FALSE(freedUnderEarlier) << "the window was freed under its earlier loop";
        EXPECT_TRUE(earlier.closed) << "the earlier loop no longer knows the window closed";
        EXPECT_TRUE(earlier.stopped) << "the earlier loop no longer knows its work was stopped";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), freeIt) << "freed once its last loop returned, when asked";
        if (!freeIt) {
            // The window's next loop starts afresh.
            const LoopEnd next = RunLoop(window, [] {});
            EXPECT_FALSE(next.closed);
            EXPECT_FALSE(next.stopped);
            delete window;
        }
    }
}

} // namespace
