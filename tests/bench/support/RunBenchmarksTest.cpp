// A benchmark program ends non-zero when one of its benchmarks' own checks failed, in any
// repetition, so that bench/run-benchmarks.sh (make bench) stops there instead of passing figures
// that mean nothing; with every check passed it ends 0.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct RunCase {
    const char* name;
    const char* filter;
    int repetitions;
    int exitCode;
};

const RunCase kRunCases[] = {
    {"EveryCheckPassed", "BM_PassesItsCheck", 1, 0},
    {"EveryCheckPassedInEveryRepetition", "BM_PassesItsCheck", 3, 0},
    {"ItsOneBenchmarkFailed", "BM_FailsItsCheck", 1, 1},
    {"OneOfSeveralBenchmarksFailed", "BM_PassesItsCheck|BM_FailsItsCheck", 1, 1},
    {"OneRepetitionOfThreeFailed", "BM_FailsItsThirdRepetition", 3, 1},
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the struct's
// bytes.
void PrintTo(const RunCase& run, std::ostream* os)
{
    *os << run.name;
}

class BenchmarkProgram : public ::testing::TestWithParam<RunCase> {};

TEST_P(BenchmarkProgram, EndsNonZeroWhenACheckFailed)
{
    const RunCase& run = GetParam();
    QProcess program;
    // Joins stderr to stdout, so readAll and the failure messages below carry both.
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Iterations(2) makes the full name BM_PassesItsCheck/iterations:2, which (/|$) lets match;
    // the parentheses keep both anchors on each name of a filter such as A|B.
    program.start(QStringLiteral(CHECKED_BENCHMARK_PROGRAM),
                  {QStringLiteral("--benchmark_filter=^(%1)(/|$)").arg(QString::fromLatin1(run.filter)),
                   QStringLiteral("--benchmark_repetitions=%1").arg(run.repetitions)});
    // False also when the program could not be started, which errorString then tells.
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    const QByteArray output = program.readAll();
    // Checked before the exit code, which means nothing after a crash.
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), run.exitCode) << output.toStdString();
    // A filter that matched nothing could also end with 0, so each name must appear in the output.
    for (const QString& name : QString::fromLatin1(run.filter).split(QLatin1Char('|')))
        EXPECT_TRUE(output.contains(name.toLatin1())) << name.toStdString() << " did not run:\n" << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(RunBenchmarks, BenchmarkProgram, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

} // namespace
