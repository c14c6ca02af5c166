// Each iteration starts a new process that runs the client's start-up (bench_client_startup_child
// beside this one; offscreen platform, a fresh data folder holding the settings of an earlier run)
// and measures from just before the process is started to the moment its log-on dialog is shown;
// the dialog is then cancelled and the process shuts down. In the same iteration the bare Qt program
// beside this one (bench_bare_dialog) shows its dialog, timed the same way: the counters give its
// time (bare_ms), the client's over it (ratio) and the shared objects each had loaded when its
// dialog showed (objects, bare_objects). Which program starts first alternates from one iteration
// to the next, so that neither always finds the page cache as the other left it.
//
// --compare=PATH times another build's client start-up (its bench_client_startup_child) in the
// same iterations, in turn with the other two: compare_ratio is its time over the bare program's,
// compare_objects its shared objects, so that two builds are measured in one run.
#include "RunBenchmarks.h"
#include "StartMarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Started {
    double seconds = 0;  // 0: the process failed or showed no dialog
    int objects = 0;
};

Started RunTimed(const QString& program, const QStringList& arguments, const QString& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVIFAX_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const long long start = StartMarks::MonotonicNs();
    child.start(program, arguments);
    if (!child.waitForFinished(30000))
        return {};
    Started started;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("shown "))
            started.seconds = double(line.mid(6).toLongLong() - start) / 1e9;
        else if (line.startsWith("objects "))
            started.objects = line.mid(8).toInt();
    }
    return started;
}

QString g_compared;

void BM_StartToLogOnDialog(benchmark::State& state)
{
    const QDir here(QCoreApplication::applicationDirPath());
    // The programs timed in each iteration: this build's client, the bare program, and another
    // build's client when one is given.
    QStringList programs{here.filePath(QStringLiteral("bench_client_startup_child")),
                         here.filePath(QStringLiteral("bench_bare_dialog"))};
    if (!g_compared.isEmpty())
        programs << g_compared;
    std::vector<double> total(size_t(programs.size()), 0.0);
    std::vector<Started> last(size_t(programs.size()));
    int iteration = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        QFile settings(home.filePath(QStringLiteral("Preferences.ini")));
        if (!settings.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the settings");
            return;
        }
        settings.write("[General]\nLanguage=2052\n");
        settings.close();
        // Each program starts first in turn.
        for (qsizetype k = 0; k < programs.size(); ++k) {
            const size_t which = size_t((iteration + k) % programs.size());
            last[which] = RunTimed(programs.at(qsizetype(which)), {}, home.path());
            if (last[which].seconds <= 0) {
                state.SkipWithError(qPrintable(QStringLiteral("%1 showed no dialog").arg(programs.at(qsizetype(which)))));
                return;
            }
            total[which] += last[which].seconds;
        }
        ++iteration;
        state.SetIterationTime(last[0].seconds);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = total[1] / n * 1e3;
    state.counters["ratio"] = total[0] / total[1];
    state.counters["objects"] = last[0].objects;
    state.counters["bare_objects"] = last[1].objects;
    if (programs.size() > 2) {
        state.counters["compare_ratio"] = total[2] / total[1];
        state.counters["compare_objects"] = last[2].objects;
    }
}
BENCHMARK(BM_StartToLogOnDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What the benchmark library did not take.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--compare=")))
            g_compared = QFileInfo(argument.mid(10)).absoluteFilePath();
        else
            return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    }
    return RunInitializedBenchmarks();
}
