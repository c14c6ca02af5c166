// Each iteration starts a new process that runs the client's start-up (offscreen platform, a fresh
// data folder holding the settings of an earlier run) and measures from just before the process
// is started to the moment its log-on dialog is shown; the dialog is then cancelled and the
// process shuts down. "--child" runs that process.
#include "CDlgLogIn.h"
#include "CToviFaxCApp.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <time.h>

namespace {

long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Prints the time the log-on dialog is shown and cancels it.
class ShownWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<CDlgLogIn*>(watched)) {
                std::printf("shown %lld\n", MonotonicNs());
                std::fflush(stdout);
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }
};

int RunChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ToviFax"));
    ShownWatcher watcher;
    app.installEventFilter(&watcher);
    CToviFaxCApp theApp(QString{});
    theApp.InitInstance();
    return theApp.ExitInstance();
}

void BM_StartToLogOnDialog(benchmark::State& state)
{
    const QString program = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QTemporaryDir home;
        QFile settings(home.filePath(QStringLiteral("Preferences.ini")));
        if (!settings.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the settings");
            return;
        }
        settings.write("[General]\nLanguage=2052\n");
        settings.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIFAX_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        const long long start = MonotonicNs();
        child.start(program, {QStringLiteral("--child")});
        if (!child.waitForFinished(30000)) {
            state.SkipWithError("the start-up did not end");
            return;
        }
        long long shown = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("shown "))
                shown = line.mid(6).toLongLong();
        }
        if (!shown) {
            state.SkipWithError("no log-on dialog was shown");
            return;
        }
        state.SetIterationTime(double(shown - start) / 1e9);
    }
}
BENCHMARK(BM_StartToLogOnDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
