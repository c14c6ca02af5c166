// Each iteration starts a new process that runs the client's start-up (bench_client_startup_child
// beside this one; offscreen platform, a fresh data folder holding the settings of an earlier run)
// and measures from just before the process is started to the moment its log-on dialog is shown;
// the dialog is then cancelled and the process shuts down. In the same iteration the bare Qt program
// beside this one (bench_bare_dialog) shows its dialog, timed the same way: the counters give its
// time (bare_ms), the client's over it (ratio) and the shared objects each had loaded when its
// dialog showed (objects, bare_objects).
#include "StartMarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_StartToLogOnDialog(benchmark::State& state)
{
    const QDir here(QCoreApplication::applicationDirPath());
    const QString program = here.filePath(QStringLiteral("bench_client_startup_child"));
    const QString bare = here.filePath(QStringLiteral("bench_bare_dialog"));
    double client = 0;
    double yardstick = 0;
    Started last;
    Started lastBare;
    for (auto _ : state) {
        QTemporaryDir home;
        QFile settings(home.filePath(QStringLiteral("Preferences.ini")));
        if (!settings.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the settings");
            return;
        }
        settings.write("[General]\nLanguage=2052\n");
        settings.close();
        last = RunTimed(program, {}, home.path());
        if (last.seconds <= 0) {
            state.SkipWithError("no log-on dialog was shown");
            return;
        }
        lastBare = RunTimed(bare, {}, home.path());
        if (lastBare.seconds <= 0) {
            state.SkipWithError("the bare dialog program showed nothing");
            return;
        }
        client += last.seconds;
        yardstick += lastBare.seconds;
        state.SetIterationTime(last.seconds);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = yardstick / n * 1e3;
    state.counters["ratio"] = client / yardstick;
    state.counters["objects"] = last.objects;
    state.counters["bare_objects"] = lastBare.objects;
}
BENCHMARK(BM_StartToLogOnDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
