// The stored-file cipher on 10 MB, enciphering and deciphering, each beside the cryptography
// library's own filter pipeline doing the same work on the same bytes in the same iterations.
// Counters: MBps (ours), pipeline_MBps, and speedup (pipeline time over ours).
#include "BenchHome.h"
#include "CipherPipeline.h"
#include "RunBenchmarks.h"
#include "StoredCipher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>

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
    std::string deciphered, pipelineDeciphered; // the last iteration's, checked after the loop
    for (auto _ : state) {
        std::string out;
        auto start = Clock::now();
        if (!DecryptText(text.data(), int(text.size()), kPhrase, out)) {
            state.SkipWithError("the text did not decipher");
            break;
        }
        ours += Clock::now() - start;
        state.PauseTiming();
        deciphered = std::move(out);
        start = Clock::now();
        std::string pipelineOut = PipelineDecrypt(kPhrase, text);
        pipeline += Clock::now() - start;
        pipelineDeciphered = std::move(pipelineOut);
        state.ResumeTiming();
    }
    // Outside the timed part: every repetition checks that both gave back the plain bytes.
    if (state.error_occurred())
        return;
    if (deciphered != plain)
        state.SkipWithError("the text deciphered into other bytes");
    else if (pipelineDeciphered != plain)
        state.SkipWithError("the pipeline deciphered the text into other bytes");
    else
        Report(state, ours, pipeline);
}

void BM_Encipher(benchmark::State& state)
{
    const std::string plain = Content();
    Clock::duration ours{}, pipeline{};
    std::string enciphered, pipelineEnciphered; // the last iteration's, checked after the loop
    for (auto _ : state) {
        std::string out;
        auto start = Clock::now();
        if (!EncryptText(kPhrase, plain.data(), int(plain.size()), out)) {
            state.SkipWithError("the bytes did not encipher");
            break;
        }
        ours += Clock::now() - start;
        state.PauseTiming();
        enciphered = std::move(out);
        start = Clock::now();
        std::string pipelineOut = PipelineEncrypt(kPhrase, plain);
        pipeline += Clock::now() - start;
        pipelineEnciphered = std::move(pipelineOut);
        state.ResumeTiming();
    }
    // Outside the timed part: every repetition checks that each text deciphers into the plain
    // bytes by the other's code, ours by the pipeline and the pipeline's by ours.
    if (state.error_occurred())
        return;
    std::string pipelineTextDeciphered;
    if (PipelineDecrypt(kPhrase, enciphered) != plain)
        state.SkipWithError("the text enciphered does not decipher into the plain bytes");
    else if (!DecryptText(pipelineEnciphered.data(), int(pipelineEnciphered.size()), kPhrase, pipelineTextDeciphered)
             || pipelineTextDeciphered != plain)
        state.SkipWithError("the pipeline's text does not decipher into the plain bytes");
    else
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
