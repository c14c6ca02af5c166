// The name look-up against a name service of the test's own: it answers "fax.test" with the
// loopback address after a delay the test sets, can hang on one name until the test lets it go,
// and counts how many look-ups run at once.
#include "CHostLookup.h"
#include "TestPump.h"

#include <QObject>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_delayMs{0};
std::atomic<int> g_calls{0};
std::atomic<int> g_running{0};
std::atomic<int> g_mostAtOnce{0};
std::atomic<int> g_returned{0};
// The name the service does not answer until the test releases it.
QByteArray g_hangName;
std::mutex g_hangLock;
std::condition_variable g_hangRelease;
bool g_hangReleased = false;

void ReleaseHung()
{
    const std::lock_guard<std::mutex> guard(g_hangLock);
    g_hangReleased = true;
    g_hangRelease.notify_all();
}

std::vector<uint32_t> SlowNameService(const QByteArray& name)
{
    ++g_calls;
    const int now = ++g_running;
    int most = g_mostAtOnce.load();
    while (now > most && !g_mostAtOnce.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(g_delayMs.load()));
    if (!g_hangName.isEmpty() && name == g_hangName) {
        std::unique_lock<std::mutex> hung(g_hangLock);
        g_hangRelease.wait(hung, [] { return g_hangReleased; });
    }
    --g_running;
    ++g_returned;
    if (name == "fax.test")
        return {htonl(INADDR_LOOPBACK)};
    if (name == "other.test")
        return {htonl(INADDR_LOOPBACK + 1)};
    return {};
}

class HostLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_delayMs = 0;
        g_calls = 0;
        g_running = 0;
        g_mostAtOnce = 0;
        g_returned = 0;
        g_hangName.clear();
        g_hangReleased = false;
        m_previous = CHostLookup::SetResolver(&SlowNameService);
    }
    void TearDown() override
    {
        // No look-up thread of this test outlives it.
        ReleaseHung();
        EXPECT_TRUE(PumpUntil([] { return g_running == 0; }));
        CHostLookup::SetResolver(m_previous);
    }

    // Starts a look-up whose answers are recorded.
    void Start(CHostLookup& lookup, const char* name)
    {
        lookup.Start(name, &m_receiver, [this](const std::vector<uint32_t>& addresses) { m_answers.push_back(addresses); });
    }

    QObject m_receiver;
    std::vector<std::vector<uint32_t>> m_answers;
    CHostLookup::Resolver m_previous = nullptr;
};

} // namespace

TEST_F(HostLookupTest, TheAnswerArrivesOnceThroughTheReceiversEventLoop)
{
    CHostLookup lookup;
    Start(lookup, "fax.test");
    EXPECT_TRUE(lookup.IsRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(m_answers.empty()) << "nothing runs outside the event loop";
    ASSERT_TRUE(PumpUntil([this] { return !m_answers.empty(); }));
    PumpFor(50);
    EXPECT_EQ(m_answers, (std::vector<std::vector<uint32_t>>{{htonl(INADDR_LOOPBACK)}}));
    EXPECT_FALSE(lookup.IsRunning());
}

// An aborted look-up answers nobody: neither when it was aborted while the name service worked,
// nor when its answer already waited in the event loop.
TEST_F(HostLookupTest, AnAnswerIsDeliveredOnlyWhileItIsStillWanted)
{
    g_delayMs = 200;
    {
        CHostLookup lookup;
        Start(lookup, "fax.test");
        lookup.Abort();
        EXPECT_FALSE(lookup.IsRunning());
        // The name service has answered; an answer posted then is delivered within a pass or two.
        ASSERT_TRUE(PumpUntil([] { return g_returned == 1; }));
        PumpFor(100);
        EXPECT_TRUE(m_answers.empty()) << "aborted while the name service worked";
    }
    g_delayMs = 0;
    {
        CHostLookup lookup;
        Start(lookup, "fax.test");
        // The answer is posted meanwhile, and waits for the event loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lookup.Abort();
        PumpFor(100);
        EXPECT_TRUE(m_answers.empty()) << "aborted while the answer waited in the event loop";
    }
    {
        auto lookup = std::make_unique<CHostLookup>();
        Start(*lookup, "fax.test");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lookup.reset();
        PumpFor(100);
        EXPECT_TRUE(m_answers.empty()) << "the look-up's owner went away";
    }
}

// A look-up asked for again and again while the name service takes its time is one look-up, and
// its answer goes to the last asking.
TEST_F(HostLookupTest, AskingAgainForTheSameNameTakesTheRunningAnswer)
{
    // The name service answers only once the asking is over, however long that took.
    g_hangName = "fax.test";
    CHostLookup lookup;
    for (int i = 0; i < 5; ++i) {
        Start(lookup, "fax.test");
        PumpFor(100);
        lookup.Abort();
    }
    Start(lookup, "fax.test");
    EXPECT_TRUE(m_answers.empty());
    ReleaseHung();
    ASSERT_TRUE(PumpUntil([this] { return !m_answers.empty(); }));
    // Every thread has answered; what one posted is delivered within a pass or two of the loop.
    ASSERT_TRUE(PumpUntil([] { return g_running == 0; }));
    PumpFor(100);
    EXPECT_EQ(m_answers, (std::vector<std::vector<uint32_t>>{{htonl(INADDR_LOOPBACK)}}));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_mostAtOnce, 1);
}

// A name service that never answers one name holds no other name back: the other name is looked up
// at once, and the hung look-up's answer, when it finally comes, is dropped.
TEST_F(HostLookupTest, AnotherNameIsLookedUpAtOnceAndTheHungAnswerIsDropped)
{
    g_hangName = "hung.test";
    CHostLookup lookup;
    Start(lookup, "hung.test");
    ASSERT_TRUE(PumpUntil([] { return g_running == 1; }));
    Start(lookup, "other.test");
    ASSERT_TRUE(PumpUntil([this] { return !m_answers.empty(); }));
    EXPECT_EQ(m_answers, (std::vector<std::vector<uint32_t>>{{htonl(INADDR_LOOPBACK + 1)}}));
    EXPECT_EQ(g_running, 1) << "the hung look-up still hangs";

    // The hung name asked for again joins its hanging thread instead of starting another; a name
    // asked for after it is again answered at once.
    m_answers.clear();
    Start(lookup, "hung.test");
    PumpFor(50);
    EXPECT_EQ(g_calls, 2);
    Start(lookup, "fax.test");
    ASSERT_TRUE(PumpUntil([this] { return !m_answers.empty(); }));
    EXPECT_EQ(m_answers, (std::vector<std::vector<uint32_t>>{{htonl(INADDR_LOOPBACK)}}));
    ReleaseHung();
    ASSERT_TRUE(PumpUntil([] { return g_running == 0; }));
    PumpFor(100);
    EXPECT_EQ(m_answers.size(), 1u) << "the late answer for a name no longer wanted is dropped";
    EXPECT_EQ(g_calls, 3);

    m_answers.clear();
    Start(lookup, "unknown.test");
    ASSERT_TRUE(PumpUntil([this] { return !m_answers.empty(); }));
    EXPECT_EQ(m_answers, (std::vector<std::vector<uint32_t>>{{}})) << "an unknown name is answered with no address";
}

// An answer already waiting in the event loop when another name is asked for is not taken for it.
TEST_F(HostLookupTest, AnAnswerQueuedBeforeAnotherNameWasAskedForIsDropped)
{
    CHostLookup lookup;
    Start(lookup, "fax.test");
    // Waited for without running the event loop: the answer is posted meanwhile, and waits in it.
    for (int i = 0; i < 5000 && g_returned == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(g_returned, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Start(lookup, "other.test");
    ASSERT_TRUE(PumpUntil([this] { return !m_answers.empty(); }));
    PumpFor(100);
    EXPECT_EQ(m_answers, (std::vector<std::vector<uint32_t>>{{htonl(INADDR_LOOPBACK + 1)}}));
}
