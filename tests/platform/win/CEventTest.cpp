#include "CEvent.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(CEvent, AutoResetLetsOneWaitThrough)
{
    CEvent event(false, false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
}

TEST(CEvent, ManualResetStaysSetUntilReset)
{
    CEvent event(true, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(CEvent, SetFromAnotherThreadWakesTheWaiter)
{
    CEvent event;
    std::thread setter([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
    });
    // No limit: only the setter can end the wait (a waiter it did not wake would hold the test).
    EXPECT_TRUE(event.Wait(-1));
    setter.join();
}
