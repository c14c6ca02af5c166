// Drawing with the pencil as the user does, through a view of 1000 x 800 pixels on the offscreen
// platform, each move painted before the next: a line on a 9000 x 4400 colour picture beside the
// same line on a fine fax page (1728 x 2200 at 196 lines per inch, edited as 1728 x 2443, bilevel)
// in the same iterations, and the undo and redo
// of such a line.
#include "BenchFax.h"
#include "BenchHome.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "MsgBox.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Pictures {
    QString large;
    QString fax;
};

Pictures& Files()
{
    static Pictures files;
    return files;
}

// A document of the file in a shown view, painted.
struct Opened {
    explicit Opened(const QString& path)
    {
        doc.OnOpenDocument(path);
        view = std::make_unique<CToviImageView>(&doc);
        view->resize(1000, 800);
        view->show();
        view->OnCommand(CToviImageView::ID_TOOL_PENCIL);
        QApplication::processEvents();
    }
    // One stroke of ten segments across the window, each move handled and painted as it comes.
    void Stroke(int row)
    {
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, row));
        for (int k = 1; k <= 10; ++k) {
            QTest::mouseMove(viewport, QPoint(50 + k * 80, row + (k % 2) * 30));
            QApplication::processEvents();
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(850, row));
        QApplication::processEvents();
    }
    CToviImageDoc doc;
    std::unique_ptr<CToviImageView> view;
};

void BM_PencilLineLargePictureBesideFaxPage(benchmark::State& state)
{
    Opened large(Files().large), fax(Files().fax);
    SideBySide sides(state);
    int row = 0;
    for (auto _ : state) {
        const int y = 40 + (row++ % 20) * 35;
        sides.Library([&] { large.Stroke(y); });
        sides.Engine([&] { fax.Stroke(y); });
    }
    sides.Report();
}
BENCHMARK(BM_PencilLineLargePictureBesideFaxPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UndoRedoLineLargePicture(benchmark::State& state)
{
    Opened large(Files().large);
    large.Stroke(100);
    for (auto _ : state) {
        large.view->OnCommand(CToviImageView::ID_EDIT_UNDO);
        QApplication::processEvents();
        large.view->OnCommand(CToviImageView::ID_EDIT_REDO);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_UndoRedoLineLargePicture)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDOK; });
    Files().large = home.FilePath(QStringLiteral("large.png"));
    Files().fax = home.FilePath(QStringLiteral("fax.tif"));
    // A photograph-like picture: colours changing across it, so nothing about it is uniform.
    QImage large(9000, 4400, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            line[x] = qRgb(x / 40, y / 20, (x + y) / 60);
    }
    if (!large.save(Files().large, "PNG")
        || !BenchFax(QStringLiteral("第 %1 页 第 %2 行 传真文件 0123456789 ABCDEFGHIJ")).Write(Files().fax, 1))
        return 1;
    return RunBenchmarks(argc, argv);
}
