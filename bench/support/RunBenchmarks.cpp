#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// The console report (coloured on a terminal only, so that a saved report reads plainly), noting
// each benchmark that stopped with an error.
class CheckedReporter : public benchmark::ConsoleReporter {
public:
    CheckedReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    int failed = 0;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            failed += run.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    return RunInitializedBenchmarks();
}

int RunInitializedBenchmarks()
{
    CheckedReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed == 0)
        return 0;
    std::fprintf(stderr, "%d benchmark run(s) failed their own check\n", reporter.failed);
    return 1;
}
