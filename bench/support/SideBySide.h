#pragma once
// The library and the engine doing the same work in the same iterations of one benchmark, so
// that their ratio holds whatever else the machine is doing at the time. The library's part is
// the benchmark's own time; the engine's part is left out of it and reported beside it, with
// the ratio library / engine.
#include <benchmark/benchmark.h>

#include <chrono>

class SideBySide
{
public:
    explicit SideBySide(benchmark::State& state) : m_state(state) {}

    template <class Work>
    void Library(Work&& work)
    {
        const auto start = Clock::now();
        work();
        m_library += Clock::now() - start;
    }

    template <class Work>
    void Engine(Work&& work)
    {
        m_state.PauseTiming();
        const auto start = Clock::now();
        work();
        m_engine += Clock::now() - start;
        m_state.ResumeTiming();
    }

    // After the loop, each part having done the same work: the counters engine_ms (the engine's
    // time per iteration) and ratio (the library's time over the engine's). A part may run many
    // times per iteration, interleaved with the other, so that both meet the same conditions.
    void Report();

private:
    using Clock = std::chrono::steady_clock;

    benchmark::State& m_state;
    Clock::duration m_library{};
    Clock::duration m_engine{};
};
