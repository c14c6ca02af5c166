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
    const auto start = std::chrono::steady_clock::now();
    std::thread setter([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
    });
    EXPECT_TRUE(event.Wait(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    setter.join();
}
