// The stored-file cipher on 10 MB, enciphering and deciphering, each beside the cryptography
// library's own filter pipeline doing the same work on the same bytes in the same iterations.
// Counters: MBps (ours), pipeline_MBps, and speedup (pipeline time over ours).
#include "BenchHome.h"
#include "CipherPipeline.h"
#include "RunBenchmarks.h"
#include "StoredCipher.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;
const char kPhrase[] = "bench";

std::string Content()
{
    std::string bytes(kSize, '\0');
    uint32_t x = 12345;
    for (char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = char(x >> 16);
    }
    return bytes;
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, Clock::duration ours, Clock::duration pipeline)
{
    const double mb = double(kSize) / (1024.0 * 1024.0) * double(state.iterations());
    const double oursS = std::chrono::duration<double>(ours).count();
    const double pipelineS = std::chrono::duration<double>(pipeline).count();
    if (oursS <= 0 || pipelineS <= 0)
        return;
    state.counters["MBps"] = mb / oursS;
    state.counters["pipeline_MBps"] = mb / pipelineS;
    state.counters["speedup"] = pipelineS / oursS;
}

void BM_Decipher(benchmark::State& state)
{
    const std::string plain = Content();
    const std::string text = PipelineEncrypt(kPhrase, plain);
    Clock::duration ours{}, pipeline{};
    for (auto _ : state) {
        std::string out;
        auto start = Clock::now();
        if (!DecryptText(text.data(), int(text.size()), kPhrase, out) || out.size() != plain.size()) {
            state.SkipWithError("the text did not decipher");
            break;
        }
        ours += Clock::now() - start;
        state.PauseTiming();
        start = Clock::now();
        if (PipelineDecrypt(kPhrase, text).size() != plain.size()) {
            state.SkipWithError("the pipeline did not decipher");
            break;
        }
        pipeline += Clock::now() - start;
        state.ResumeTiming();
    }
    Report(state, ours, pipeline);
}

void BM_Encipher(benchmark::State& state)
{
    const std::string plain = Content();
    Clock::duration ours{}, pipeline{};
    for (auto _ : state) {
        std::string out;
        auto start = Clock::now();
        if (!EncryptText(kPhrase, plain.data(), int(plain.size()), out)) {
            state.SkipWithError("the bytes did not encipher");
            break;
        }
        ours += Clock::now() - start;
        state.PauseTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(PipelineEncrypt(kPhrase, plain));
        pipeline += Clock::now() - start;
        state.ResumeTiming();
    }
    Report(state, ours, pipeline);
}

BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // Run from the build tree: the cipher module is in the build's module folder.
    BenchHome home;
    if (!home.IsValid())
        return 2;
    return RunBenchmarks(argc, argv);
}
