// A one-page office document converted into fax pages by the conversion agent, LibreOffice
// starting on the profile made once for the user in the private cache folder, beside the same
// conversion on a fresh profile as every conversion once had (engine_ms, ratio = kept profile /
// fresh profile), in the same iterations. The fresh profile is the agent's own road when the kept
// one is taken by another conversion: the benchmark takes it for the baseline's conversions.
#include "BenchHome.h"
#include "CDocshift.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTimeLimit = 120;

struct Context
{
    BenchHome* home = nullptr;
    CDocshift agent;
    QString strDocument;
    QString strProfileLock;
};

Context& TheContext()
{
    static Context context;
    return context;
}

void BM_ConvertOfficeDocument(benchmark::State& state)
{
    Context& context = TheContext();
    const QString target = context.home->FilePath(QStringLiteral("fax.tif"));
    // The profile is made by the user's first conversion, outside the timing.
    if (context.agent.ConvertDoc(context.strDocument, target) != CDocshift::Converted) {
        state.SkipWithError("the document does not convert");
        return;
    }
    SideBySide sides(state);
    for (auto _ : state) {
        int kept = CDocshift::ConverterFailed;
        sides.Library([&] { kept = context.agent.ConvertDoc(context.strDocument, target); });
        int fresh = CDocshift::ConverterFailed;
        sides.Engine([&] {
            QLockFile taken(context.strProfileLock);
            if (taken.tryLock(0))
                fresh = context.agent.ConvertDoc(context.strDocument, target);
        });
        if (kept != CDocshift::Converted || fresh != CDocshift::Converted) {
            state.SkipWithError("a conversion fails");
            break;
        }
    }
    sides.Report();
}
BENCHMARK(BM_ConvertOfficeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    // The user's cache folder, where the agent keeps the profile, is the run's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.FilePath(QStringLiteral("cache"))));
    QCoreApplication app(argc, argv);
    Context& context = TheContext();
    context.home = &home;
    if (context.agent.InitAgent(QStringLiteral("ToviPrinter"), kTimeLimit, false) != 0 || context.agent.Office().isEmpty())
        return 1;
    context.strProfileLock = home.FilePath(QStringLiteral("cache/ToviFax-office/profile.lock"));
    context.strDocument = home.FilePath(QStringLiteral("letter.txt"));
    QFile document(context.strDocument);
    if (!document.open(QIODevice::WriteOnly))
        return 1;
    for (int nLine = 0; nLine < 40; ++nLine)
        document.write(QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog\n").arg(nLine + 1).toUtf8());
    document.close();
    return RunBenchmarks(argc, argv);
}
