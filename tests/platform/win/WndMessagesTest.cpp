/*
 * Exercises message targets from both sides: a handler registered under a handle, and callers that
 * send or post to it from its own thread or another. A send gives back the handler's result, at
 * once on the target thread and through its event loop from elsewhere; a post only queues, and the
 * handler runs when PumpUntil or PumpFor serves the loop. Once a handle is unregistered, sends
 * give 0 and posts give false; destroying the owner ends the registration too.
 */
#include "TestPump.h"
#include "WndMessages.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Received {
    unsigned int msg;
    WParam wParam;
    LParam lParam;
};

} // namespace

TEST(WndMessages, SendOnTheTargetThreadCallsTheHandlerAtOnce)
{
    std::vector<Received> got;
    const WndHandle wnd = RegisterMsgTarget(nullptr, [&got](unsigned int m, WParam w, LParam l) -> LResult {
        got.push_back({m, w, l});
        return 42;
    });
    ASSERT_NE(wnd, 0u);
    EXPECT_TRUE(IsWindow(wnd));
    EXPECT_EQ(SendMessage(wnd, 0x868, 7, -3), 42);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, 0x868u);
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, -3);
    EXPECT_TRUE(UnregisterMsgTarget(wnd));
}

TEST(WndMessages, ZeroAndStaleHandlesAreSkipped)
{
    int calls = 0;
    const WndHandle wnd = RegisterMsgTarget(nullptr, [&calls](unsigned int, WParam, LParam) -> LResult {
        ++calls;
        return 1;
    });
    ASSERT_TRUE(UnregisterMsgTarget(wnd));
    // Zero, a handle already closed and a number far above the one just issued have to behave
    // alike.
    for (WndHandle h : {WndHandle(0), wnd, wnd + 1000}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessage(h, 0x86B), 0);
        EXPECT_FALSE(PostMessage(h, 0x86B));
    }
    EXPECT_FALSE(UnregisterMsgTarget(wnd));
    PumpFor(20);
    EXPECT_EQ(calls, 0);
    // A new registration never gets an old number back.
    const WndHandle next = RegisterMsgTarget(nullptr, [](unsigned int, WParam, LParam) -> LResult { return 0; });
    EXPECT_NE(next, wnd);
    UnregisterMsgTarget(next);
}

TEST(WndMessages, OwnerDestructionEndsTheRegistration)
{
    auto owner = std::make_unique<QObject>();
    const WndHandle wnd = RegisterMsgTarget(owner.get(), [](unsigned int, WParam, LParam) -> LResult { return 5; });
    EXPECT_EQ(SendMessage(wnd, 1), 5);
    owner.reset();
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(SendMessage(wnd, 1), 0);
}

TEST(WndMessages, SendFromAnotherThreadRunsOnTheTargetThreadAndReturnsTheResult)
{
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<bool> ranOnUi{false};
    const WndHandle wnd = RegisterMsgTarget(nullptr, [&](unsigned int m, WParam w, LParam) -> LResult {
        ranOnUi = std::this_thread::get_id() == uiThread;
        return LResult(m + w);
    });
    std::atomic<LResult> result{-1};
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        result = SendMessage(wnd, 100, 23);
        finished = true;
    });
    // The sender blocks until this thread serves its loop, so joining before pumping would
    // deadlock. The handler's result is 100 + 23 = 123.
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    sender.join();
    EXPECT_EQ(result.load(), 123);
    EXPECT_TRUE(ranOnUi.load());
    UnregisterMsgTarget(wnd);
}

TEST(WndMessages, BlockedSenderIsReleasedWhenTheTargetGoesAway)
{
    const WndHandle wnd = RegisterMsgTarget(nullptr, [](unsigned int, WParam, LParam) -> LResult { return 9; });
    // Starts at -1 so that the 0 of a released send can be told from a result never stored; 9
    // would mean the handler ran.
    std::atomic<LResult> result{-1};
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        result = SendMessage(wnd, 1);
        finished = true;
    });
    // The target thread does not serve its loop; the window closes instead.
    QThread::msleep(30);
    // The pause gives the sender time to block in SendMessage. No loop is served before the join,
    // so only the unregistering can release it.
    UnregisterMsgTarget(wnd);
    sender.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(result.load(), 0);
    PumpFor(10);
}

TEST(WndMessages, PostQueuesInOrderAndDropsForAClosedTarget)
{
    std::vector<unsigned int> got;
    const WndHandle wnd = RegisterMsgTarget(nullptr, [&got](unsigned int m, WParam, LParam) -> LResult {
        got.push_back(m);
        return 0;
    });
    EXPECT_TRUE(PostMessage(wnd, 1));
    EXPECT_TRUE(PostMessage(wnd, 2));
    std::thread other([wnd] { PostMessage(wnd, 3); });
    // Joined before pumping, so message 3 is queued behind 1 and 2 and the expected order is
    // fixed.
    other.join();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(PumpUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<unsigned int>{1, 2, 3}));

    // Accepted while the target is open, then dropped: the close comes before the loop can deliver
    // it, so the count stays 3.
    EXPECT_TRUE(PostMessage(wnd, 4));
    UnregisterMsgTarget(wnd);
    PumpFor(20);
    EXPECT_EQ(got.size(), 3u);
}

TEST(WndMessages, HandlerMayCloseItsOwnWindow)
{
    WndHandle wnd = 0;
    int calls = 0;
    // Captures wnd by reference because the handle is assigned only after the lambda is made; a
    // copy would hold 0.
    wnd = RegisterMsgTarget(nullptr, [&](unsigned int, WParam, LParam) -> LResult {
        ++calls;
        UnregisterMsgTarget(wnd);
        return 1;
    });
    // Both are queued before the first is handled; the first call closes the target, so the second
    // is dropped.
    PostMessage(wnd, 1);
    PostMessage(wnd, 2);
    PumpFor(20);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(IsWindow(wnd));
}
