// Sends a 20 MB stream of 2,048-byte upload parts through the library's queue and send thread to
// the test fax server over loopback, and measures how long the send thread works while idle; how
// long a dropped connection takes to come back (by address, and by a name whose look-up outlasts
// the reconnect tick) and how long the library takes to shut down with frames still queued. Each of
// the last three checks its figure against its bound and fails the run beyond it.
#include "CClientSocket.h"
#include "CHostLookup.h"
#include "CLinkwork.h"
#include "CSafeMemFile.h"
#include "Linkwork.h"
#include "Packet.h"
#include "RunBenchmarks.h"
#include "TestFaxServer.h"
#include "TestPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPartSize = 2048;
constexpr size_t kStreamSize = 20 * 1024 * 1024;
constexpr size_t kParts = kStreamSize / kPartSize;

double ThreadCpuSeconds(unsigned long thread)
{
    clockid_t clock;
    timespec ts{};
    if (pthread_getcpuclockid(static_cast<pthread_t>(thread), &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void BM_SendStream(benchmark::State& state)
{
    TestFaxServer server;
    CreateConnect(u"127.0.0.1", server.Port());
    const unsigned long thread = StartSendProc();
    if (!thread || !PumpUntil([] { return IsConnected() == 1; })) {
        state.SkipWithError("no connection to the test server");
        return;
    }
    const std::vector<uint8_t> part(kPartSize, 0x42);
    const uint64_t frameBytes = kParts * (kPartSize + 6);
    for (auto _ : state) {
        server.ClearReceived();
        for (size_t i = 0; i < kParts; ++i) {
            CSafeMemFile file(512);
            file.Write(part.data(), kPartSize);
            Packet packet(&file, 0xF3, 132);
            SendPacket(&packet, false);
        }
        if (!PumpUntil([&] { return server.ReceivedByteCount() >= frameBytes; }, 60000)) {
            state.SkipWithError("the stream did not arrive");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamSize));

    // The send thread with nothing to send: CPU time per second of wall time.
    const double before = ThreadCpuSeconds(thread);
    PumpFor(1000);
    state.counters["idle_send_thread_cpu_ms_per_s"] = (ThreadCpuSeconds(thread) - before) * 1000.0;

    StopSendProc();
    CloseConnect();
}
BENCHMARK(BM_SendStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The server drops the connection; automatic connection makes it again on its next tick (every
// 1,000 ms): within two seconds, with room for a loaded machine.
void BM_Reconnect(benchmark::State& state)
{
    TestFaxServer server;
    CreateConnect(u"127.0.0.1", server.Port());
    if (!PumpUntil([&] { return IsConnected() == 1 && server.IsClientConnected(); })) {
        state.SkipWithError("no connection to the test server");
        return;
    }
    double longestMs = 0;
    for (auto _ : state) {
        const int accepts = server.AcceptCount();
        QElapsedTimer clock;
        clock.start();
        server.CloseClient();
        if (!PumpUntil([&] { return server.AcceptCount() == accepts + 1 && IsConnected() == 1; }, 10000)) {
            state.SkipWithError("the connection did not come back");
            break;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        longestMs = std::max(longestMs, ms);
        if (ms >= 2000) {
            state.SkipWithError(("the connection took " + std::to_string(int(ms)) + " ms to come back").c_str());
            break;
        }
    }
    state.counters["longest_ms"] = longestMs;
    CloseConnect();
}
BENCHMARK(BM_Reconnect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A name service that answers "bench.test" with the loopback address 1,100 ms late: longer than a
// reconnect tick.
constexpr int kNameDelayMs = 1100;

std::vector<uint32_t> SlowNameService(const QByteArray& name)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kNameDelayMs));
    return name == "bench.test" ? std::vector<uint32_t>{htonl(INADDR_LOOPBACK)} : std::vector<uint32_t>{};
}

// A server given by a name whose look-up outlasts the reconnect tick: the answer is used when it
// comes, connected within 1.5 s of it (a look-up begun again at every tick would never end).
void BM_ConnectByASlowName(benchmark::State& state)
{
    const CHostLookup::Resolver previous = CHostLookup::SetResolver(&SlowNameService);
    double longestMs = 0;
    for (auto _ : state) {
        TestFaxServer server;
        QElapsedTimer clock;
        clock.start();
        CreateConnect(u"bench.test", server.Port());
        const bool connected = PumpUntil([&] { return IsConnected() == 1 && server.IsClientConnected(); }, 10000);
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        CloseConnect();
        longestMs = std::max(longestMs, ms);
        if (!connected) {
            state.SkipWithError("never connected");
            break;
        }
        if (ms >= kNameDelayMs + 1500) {
            state.SkipWithError(("connected " + std::to_string(int(ms)) + " ms after the start").c_str());
            break;
        }
    }
    state.counters["longest_ms"] = longestMs;
    // The look-up threads end before the name service is put back.
    PumpFor(kNameDelayMs + 200);
    CHostLookup::SetResolver(previous);
}
BENCHMARK(BM_ConnectByASlowName)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The library shut down (send thread stopped, connection closed, the library's timers gone) with
// 50 upload parts still queued: within a second.
void BM_ShutDown(benchmark::State& state)
{
    TestFaxServer server;
    double longestMs = 0;
    for (auto _ : state) {
        InitLinkwork();
        CreateConnect(u"127.0.0.1", server.Port());
        if (!StartSendProc() || !PumpUntil([] { return IsConnected() == 1; })) {
            state.SkipWithError("no connection to the test server");
            break;
        }
        const std::vector<uint8_t> part(kPartSize, 1);
        for (int i = 0; i < 50; ++i) {
            CSafeMemFile file(512);
            file.Write(part.data(), kPartSize);
            Packet packet(&file, 0xF3, 132);
            SendPacket(&packet, false);
        }
        QElapsedTimer clock;
        clock.start();
        StopSendProc();
        CloseConnect();
        UnInitLinkwork();
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        longestMs = std::max(longestMs, ms);
        for (int opcode = 0; opcode < 256; ++opcode)
            ClearSend(opcode);
        if (ms >= 1000) {
            state.SkipWithError(("the shut-down took " + std::to_string(int(ms)) + " ms").c_str());
            break;
        }
    }
    state.counters["longest_ms"] = longestMs;
}
BENCHMARK(BM_ShutDown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
