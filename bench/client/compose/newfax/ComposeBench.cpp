// The compose window's work on the offscreen platform, each beside a baseline doing the plain part
// of the same work in the same iterations (engine_ms, ratio = ours / baseline):
// - Convert of a 10-page office document through the pane and the conversion agent (LibreOffice
//   started afresh, then Ghostscript), beside the two programs run by hand on the same document;
// - Convert of a 10-page PDF, beside Ghostscript run by hand on it;
// - Merge of three 10-page faxes into the send folder, beside the page image library reading the
//   30 pages and writing them once;
// - opening a compose window until it is shown and painted, beside a bare window with the same
//   page preview.
#include "BenchFax.h"
#include "BenchHome.h"
#include "CDocshift.h"
#include "CFaxNewBar.h"
#include "CFaxNewFrame.h"
#include "CFaxPreviewFrame.h"
#include "CServer.h"
#include "CToolBarList.h"
#include "CxImage.h"
#include "MsgBox.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <memory>
#include <vector>

namespace {

// Calls the compose pane's own handlers and, in the same iterations, does a plain equivalent of
// the work to compare with. main prepares the sources (a PDF, an office document if LibreOffice is
// found, three faxes) and leaves their paths in one shared context, from which the benchmarks read
// them. The two conversions share one routine that takes the source and the baseline as arguments.
// The conversions and the merge empty the fax list after each iteration, because the next one
// expects to find exactly one result in it.
constexpr int kPages = 10;
constexpr int kTimeLimit = 120;

struct Context
{
    // Points at a local object of main, so it has to be set before Path is called and is good only
    // while main runs.
    BenchHome* home = nullptr;
    CDocshift agent;
    QString strOffice;   // the 10-page office document
    QString strPdf;      // the 10-page PDF
    QStringList faxes;   // three 10-page faxes
};

// Built on the first call, which main makes once the QApplication exists, so the agent is not
// constructed during static initialisation.
Context& TheContext()
{
    static Context context;
    return context;
}

QString Path(const QString& name)
{
    return TheContext().home->FilePath(name);
}

bool WritePdf(const QString& path)
{
    // No error handler is given and the page calls go unchecked; the status of the save decides
    // the result.
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf)
        return false;
    HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", nullptr);
    for (int nPage = 0; nPage < kPages; ++nPage) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, 11);
        for (int nLine = 0; nLine < 50; ++nLine) {
            const QByteArray text = QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog 0123456789")
                                        .arg(nPage + 1).arg(nLine + 1).toLatin1();
            // PDF coordinates count up from the bottom edge, so the 50 lines run from 790 down to
            // 55 points (790 - 49 * 15), within the roughly 842 points of an A4 page.
            HPDF_Page_TextOut(page, 50, HPDF_REAL(790 - nLine * 15), text.constData());
        }
        HPDF_Page_EndText(page);
    }
    const bool ok = HPDF_SaveToFile(pdf, QFile::encodeName(path).constData()) == HPDF_OK;
    HPDF_Free(pdf);
    return ok;
}

// Plain text that LibreOffice lays out as 10 pages, made into an office document by LibreOffice.
bool WriteOfficeDocument(const QString& office, QString& document)
{
    const QString text = Path(QStringLiteral("report.txt"));
    QFile file(text);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // 10 * 60 - 20 gives 580 lines, which make ten pages as long as a page takes 58 to 64 of them.
    for (int nLine = 0; nLine < kPages * 60 - 20; ++nLine)
        file.write(QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog\n").arg(nLine + 1).toUtf8());
    file.close();
    // A profile directory of its own keeps this run apart from an office already open under the
    // user's profile. The output takes the base name of the source, hence report.odt, and its
    // presence is checked as well as the exit code.
    const int made = QProcess::execute(office, {QStringLiteral("-env:UserInstallation=")
                                                    + QUrl::fromLocalFile(Path(QStringLiteral("seed-profile"))).toString(),
                                                QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                QStringLiteral("odt"), QStringLiteral("--outdir"),
                                                TheContext().home->Path(), text});
    document = Path(QStringLiteral("report.odt"));
    return made == 0 && QFile::exists(document);
}

int FaxPageCount(const QString& path)
{
    std::vector<std::unique_ptr<CxImage>> pages;
    return CxImage::LoadFrames(path, IMAGE_FORMAT_TIF, pages) ? int(pages.size()) : 0;
}

bool RunGhostscript(const QString& pdf, const QString& output)
{
    // Renders to a raster of 1728 x 2292 dots at 204 x 196 dpi, about 8.47 x 11.69 inches, with
    // each page scaled to fit. The output name holds no page number pattern, so all the pages go
    // into one TIFF.
    return QProcess::execute(TheContext().agent.Ghostscript(),
                             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                              QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=tiffg3"), QStringLiteral("-r204x196"),
                              QStringLiteral("-g1728x2292"), QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dPDFFitPage"),
                              QStringLiteral("-sOutputFile=") + output, pdf})
        == 0;
}

bool RunOffice(const QString& document, const QString& outDir)
{
    // Clears the profile and the PDF of the previous run. LibreOffice then sets up a new profile
    // each time, within the timed baseline, and a failed run cannot leave an old PDF for
    // Ghostscript to pick up.
    QDir(outDir).removeRecursively();
    return QProcess::execute(TheContext().agent.Office(),
                             {QStringLiteral("-env:UserInstallation=")
                                  + QUrl::fromLocalFile(outDir + QStringLiteral("/profile")).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                              QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir,
                              document})
        == 0;
}

// One source converted by the pane's Convert; the fax list is emptied between iterations.
void Convert(benchmark::State& state, const QString& source, const std::function<bool()>& baseline)
{
    CFaxNewFrame* frame = CreateFaxNewFrame();
    CFaxNewBar* bar = frame->FaxNewBar();
    // Listed once but converted in every iteration, so the loop relies on OnConvert leaving the
    // source in its list.
    bar->SourceList()->AddItem(source);
    SideBySide sides(state);
    int nPages = 0;
    for (auto _ : state) {
        sides.Library([&] { bar->OnConvert(); });
        // Read straight after the call: OnConvert has to return only when the converted fax is in
        // the list.
        if (bar->FaxList()->GetCount() != 1) {
            state.SkipWithError("the document does not convert");
            break;
        }
        sides.Engine([&] {
            if (!baseline())
                state.SkipWithError("the baseline fails");
        });
        state.PauseTiming();
        // The item's text is the path of the converted file, so the pages are counted and the file
        // deleted before the item goes.
        nPages = FaxPageCount(bar->FaxList()->GetItemText(0));
        QFile::remove(bar->FaxList()->GetItemText(0));
        bar->FaxList()->RemoveItem(0);
        state.ResumeTiming();
    }
    sides.Report();
    state.counters["pages"] = nPages;
    // With this attribute set, closing would leave the deletion to a later turn of the event loop.
    // Turned off, the delete below is the only one and takes effect at once.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->close();
    delete frame;
}

void BM_ConvertOfficeDocument(benchmark::State& state)
{
    if (TheContext().agent.Office().isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    // A separate directory, since the baseline also produces a report.pdf and the PDF source has
    // that name in the home directory.
    const QString work = Path(QStringLiteral("office-baseline"));
    Convert(state, TheContext().strOffice, [&] {
        return RunOffice(TheContext().strOffice, work)
            && RunGhostscript(work + QStringLiteral("/report.pdf"), work + QStringLiteral("/report.tif"));
    });
}
BENCHMARK(BM_ConvertOfficeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertPdf(benchmark::State& state)
{
    const QString output = Path(QStringLiteral("pdf-baseline.tif"));
    Convert(state, TheContext().strPdf, [&] { return RunGhostscript(TheContext().strPdf, output); });
}
BENCHMARK(BM_ConvertPdf)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MergeThreeFaxes(benchmark::State& state)
{
    CFaxNewFrame* frame = CreateFaxNewFrame();
    CFaxNewBar* bar = frame->FaxNewBar();
    const QString once = Path(QStringLiteral("merged-once.tif"));
    SideBySide sides(state);
    for (auto _ : state) {
        state.PauseTiming();
        // A merge leaves one entry in place of the three, so they are listed again each time, with
        // the timer stopped.
        for (const QString& fax : TheContext().faxes)
            bar->FaxList()->AddItem(fax);
        state.ResumeTiming();
        sides.Library([&] { bar->OnMerge(); });
        if (bar->FaxList()->GetCount() != 1 || FaxPageCount(bar->FaxList()->GetItemText(0)) != 3 * kPages) {
            state.SkipWithError("the faxes do not merge");
            break;
        }
        sides.Engine([&] {
            // Owns all 30 images until Write has used the bare pointers taken from it below; each
            // fax's own vector is gone by then.
            std::vector<std::unique_ptr<CxImage>> all;
            for (const QString& fax : TheContext().faxes) {
                std::vector<std::unique_ptr<CxImage>> pages;
                CxImage::LoadFrames(fax, IMAGE_FORMAT_TIF, pages);
                for (auto& page : pages)
                    all.push_back(std::move(page));
            }
            std::vector<CxImage*> pointers;
            for (auto& page : all)
                pointers.push_back(page.get());
            BenchFax::Write(once, pointers);
        });
        state.PauseTiming();
        QFile::remove(bar->FaxList()->GetItemText(0));
        bar->FaxList()->RemoveItem(0);
        state.ResumeTiming();
    }
    sides.Report();
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->close();
    delete frame;
}
BENCHMARK(BM_MergeThreeFaxes)->Unit(benchmark::kMillisecond);

void BM_OpenComposeWindow(benchmark::State& state)
{
    SideBySide sides(state);
    for (auto _ : state) {
        CFaxNewFrame* frame = nullptr;
        sides.Library([&] {
            g_bComposePreview = true;
            frame = CreateFaxNewFrame();
            frame->repaint();
        });
        sides.Engine([&] {
            QMainWindow window;
            // The window owns the preview, and both are destroyed at the end of this block, so the
            // baseline's time includes taking them down. The compose window is deleted later, with
            // the timer paused, and must still exist here to give its size.
            window.setCentralWidget(new CFaxPreviewFrame(&window));
            window.resize(frame->size());
            window.show();
            window.repaint();
        });
        state.PauseTiming();
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->close();
        delete frame;
        state.ResumeTiming();
    }
    sides.Report();
}
BENCHMARK(BM_OpenComposeWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application object, so it is destroyed after it.
    BenchHome home;
    QApplication app(argc, argv);
    // Nobody is there to answer a message box, so each gets its default answer and the run goes
    // on.
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int type) {
        return MsgBox::defaultAnswer(type);
    });
    Context& context = TheContext();
    context.home = &home;
    UserInfo_s user;
    user.SUserID = 1;
    user.LoginID = QStringLiteral("bench");
    CServer::SetUserInfo(user, false);
    if (context.agent.InitAgent(QStringLiteral("ToviPrinter"), kTimeLimit, false) != 0)
        return 1;
    // The pane converts through the same agent that gives the baselines their program paths. The
    // flag and the number handed in are not used.
    CFaxNewBar::SetDocConverter([](const QString& source, const QString& target, const std::atomic<bool>&, unsigned int&) {
        return TheContext().agent.ConvertDoc(source, target) == CDocshift::Converted;
    });
    context.strPdf = home.FilePath(QStringLiteral("report.pdf"));
    if (!WritePdf(context.strPdf))
        return 1;
    // Without LibreOffice the path stays empty and only the office benchmark is skipped; the
    // others still run.
    if (!context.agent.Office().isEmpty() && !WriteOfficeDocument(context.agent.Office(), context.strOffice))
        return 1;
    const BenchFax fax(QStringLiteral("Page %1 line %2 fax pages merged 0123456789"));
    for (int i = 0; i < 3; ++i) {
        context.faxes << home.FilePath(QStringLiteral("fax%1.tif").arg(i));
        if (!fax.Write(context.faxes.back(), kPages, i * kPages))
            return 1;
    }
    return RunBenchmarks(argc, argv);
}
