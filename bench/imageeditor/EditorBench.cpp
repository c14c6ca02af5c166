// A stored fax of 10 fine pages (1728 x 2200 at 204 x 196 dpi, G4, lines of text), enciphered as
// the client keeps it, edited in a view of 800 x 1000 pixels on the offscreen platform; and a
// plain fax of 300 such pages saved beside tiffcp copying the same file.
#include "BenchFax.h"
#include "BenchHome.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "ImageEditorArgs.h"
#include "MsgBox.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

constexpr int kPages = 10;
const QString kLoginID = QStringLiteral("bench");

QString& StoredPath()
{
    static QString path;
    return path;
}

QString& LongFaxPath()
{
    static QString path;
    return path;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The stored fax deciphered and opened, its first page painted.
struct Opened {
    Opened()
    {
        ResetImageArgs();
        CheckImageArgs(ParseImageArgs({QStringLiteral("/F:") + StoredPath(), QStringLiteral("/U:") + kLoginID,
                                       QStringLiteral("/C:1")}));
        doc.OnOpenDocument(g_strWorkFile);
        view = std::make_unique<CToviImageView>(&doc);
        view->resize(800, 1000);
        view->viewport()->grab();
    }
    ~Opened()
    {
        view.reset();
        RemoveWorkCopy();
    }
    CToviImageDoc doc;
    std::unique_ptr<CToviImageView> view;
};

void BM_OpenStoredFaxFirstPagePainted(benchmark::State& state)
{
    for (auto _ : state) {
        Opened opened;
        benchmark::DoNotOptimize(opened.doc.GetPage());
    }
}
BENCHMARK(BM_OpenStoredFaxFirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FloodFillPage(benchmark::State& state)
{
    Opened opened;
    const Image original(*opened.doc.GetPage());
    for (auto _ : state) {
        // White everywhere the text leaves room becomes grey.
        opened.doc.FloodFill(QPoint(0, 0), 0xC0C0C0, 0xFFFFFF);
        state.PauseTiming();
        opened.doc.Undo();
        opened.doc.ClearRedo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FloodFillPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_256PencilStrokes(benchmark::State& state)
{
    long grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = std::make_unique<Opened>();
        const long before = ResidentBytes();
        state.ResumeTiming();
        for (int i = 0; i < 256; ++i) {
            // One stroke as the pencil makes it: one bracket around its segments.
            opened->doc.BeginEdit();
            for (int k = 0; k < 10; ++k)
                opened->doc.DrawThickLine(QPoint(100 + k * 20, 100 + i * 8), QPoint(120 + k * 20, 104 + i * 8), 0, 2);
            opened->doc.EndEdit();
        }
        state.PauseTiming();
        grown = ResidentBytes() - before;
        opened.reset();
        state.ResumeTiming();
    }
    state.counters["MB kept"] = double(grown) / (1024 * 1024);
}
BENCHMARK(BM_256PencilStrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveBackEnciphered(benchmark::State& state)
{
    Opened opened;
    opened.doc.FillRectangle(QPoint(100, 100), QPoint(400, 400), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(opened.doc.OnSaveDocument(g_strWorkFile));
}
BENCHMARK(BM_SaveBackEnciphered)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page of a long fax edited and the whole fax saved onto its file; the engine: libtiff's own
// tiffcp copying the same file, page by page, into another.
void BM_SaveLongFaxBesideTiffcp(benchmark::State& state)
{
    const QString tiffcp = QStandardPaths::findExecutable(QStringLiteral("tiffcp"));
    if (tiffcp.isEmpty()) {
        state.SkipWithError("tiffcp is not installed (Debian package libtiff-tools)");
        return;
    }
    const QString copy = LongFaxPath() + QStringLiteral(".tiffcp.tif");
    ResetImageArgs();
    CToviImageDoc doc;
    if (!doc.OnOpenDocument(LongFaxPath()) || doc.GetPageCount() != int(state.range(0))) {
        state.SkipWithError("the fax does not open");
        return;
    }
    doc.DrawThickLine(QPoint(100, 100), QPoint(1600, 100), 0, 1);
    SideBySide sides(state);
    for (auto _ : state) {
        sides.Library([&] {
            if (!doc.OnSaveDocument(LongFaxPath()))
                state.SkipWithError("the save failed");
        });
        sides.Engine([&] {
            if (QProcess::execute(tiffcp, {LongFaxPath(), copy}) != 0)
                state.SkipWithError("tiffcp failed");
        });
        QFile::remove(copy);
    }
    sides.Report();
    state.counters["file_MB"] = double(QFile(LongFaxPath()).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveLongFaxBesideTiffcp)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDOK; });
    StoredPath() = home.FilePath(QStringLiteral("stored.tif"));
    const BenchFax fax(QStringLiteral("第 %1 页 第 %2 行 传真文件 0123456789 ABCDEFGHIJ"));
    if (!fax.WriteStored(StoredPath(), kPages, kLoginID))
        return 1;
    LongFaxPath() = home.FilePath(QStringLiteral("long.tif"));
    if (!fax.Write(LongFaxPath(), 300))
        return 1;
    return RunBenchmarks(argc, argv);
}
