// A benchmark program as every program under bench/ is made: its benchmarks stop with an error
// when their own check fails, and main ends with what RunBenchmarks returns. The command line
// chooses which benchmarks run (--benchmark_filter) and how often (--benchmark_repetitions).
#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PassesItsCheck(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_PassesItsCheck)->Iterations(2);

void BM_FailsItsCheck(benchmark::State& state)
{
    for (auto _ : state)
        state.SkipWithError("the text did not decipher");
}
BENCHMARK(BM_FailsItsCheck)->Iterations(2);

// Passes every repetition but the third, as a check that fails now and then would.
void BM_FailsItsThirdRepetition(benchmark::State& state)
{
    static int repetition = 0;
    const bool fails = ++repetition == 3;
    for (auto _ : state) {
        if (fails)
            state.SkipWithError("the third repetition's text did not decipher");
    }
}
BENCHMARK(BM_FailsItsThirdRepetition)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
