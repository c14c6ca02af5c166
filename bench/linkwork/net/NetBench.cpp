// Sends a 20 MB stream of 2,048-byte upload parts through the library's queue and send thread to
// the test fax server over loopback, and measures how long the send thread works while idle.
#include "CClientSocket.h"
#include "CLinkwork.h"
#include "CSafeMemFile.h"
#include "Linkwork.h"
#include "Packet.h"
#include "RunBenchmarks.h"
#include "TestFaxServer.h"
#include "TestPump.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
