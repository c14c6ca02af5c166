/*
 * Runs timers against real time: a test starts one with a callback, serves the event loop through
 * PumpUntil or PumpFor, and checks what the callback counted. Callbacks that write to a test's
 * locals by reference need their timer dead before the test returns. A valid id is nonzero.
 */
#include "TestPump.h"
#include "WinTimers.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(WinTimers, FiresRepeatedlyUntilKilled)
{
    int ticks = 0;
    unsigned int seenId = 0;
    const unsigned int id = SetTimer(5, [&](unsigned int timer) {
        ++ticks;
        seenId = timer;
    });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 2000));
    EXPECT_EQ(seenId, id);
    EXPECT_TRUE(KillTimer(id));
    const int after = ticks;
    // 30 ms is room for about six more 5 ms ticks, so a timer that survived the kill would raise
    // the count.
    PumpFor(30);
    EXPECT_EQ(ticks, after);
    EXPECT_FALSE(KillTimer(id));
}

TEST(WinTimers, OneShotByKillingItselfInTheCallback)
{
    int ticks = 0;
    const unsigned int id = SetTimer(1, [&](unsigned int timer) {
        ++ticks;
        KillTimer(timer);
    });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }, 2000));
    // Killed by its callback, it cannot come again: the loop runs on only to show it.
    PumpFor(40);
    EXPECT_EQ(ticks, 1);
}

TEST(WinTimers, IntervalIsKept)
{
    QElapsedTimer clock;
    int ticks = 0;
    clock.start();
    const unsigned int id = SetTimer(100, [&](unsigned int) { ++ticks; });
    EXPECT_TRUE(PumpUntil([&] { return ticks == 1; }, 2000));
    // Slack of 5 ms: a first tick at 96 ms passes, one at 90 ms fails.
    EXPECT_GE(clock.elapsed(), 95);
    KillTimer(id);
}

TEST(WinTimers, IntervalOfARunningTimerIsReported)
{
    const unsigned int id = SetTimer(40000, [](unsigned int) {});
    ASSERT_NE(id, 0u);
    EXPECT_EQ(GetTimerInterval(id), 40000u);
    KillTimer(id);
    EXPECT_EQ(GetTimerInterval(id), 0u);
    EXPECT_EQ(GetTimerInterval(0), 0u);
}

TEST(WinTimers, UnknownIdsAreRefused)
{
    EXPECT_FALSE(KillTimer(0));
    EXPECT_FALSE(KillTimer(987654));
}
