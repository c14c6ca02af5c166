// A stored fax of 10 fine pages of text (1728 x 2200 at 204 x 196 dpi, G4), enciphered as the client keeps
// it, shown in a page viewer of 800 x 1000 pixels on the offscreen platform: opening it until its
// first page is painted at fit size (beside the cryptography library's pipeline deciphering the
// same file), and each next page until it is painted at fit size.
#include "BenchFax.h"
#include "BenchHome.h"
#include "CFaxPreview.h"
#include "CServer.h"
#include "CipherPipeline.h"
#include "CpuFeatures.h"
#include "MsgBox.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"
#include "StoredCipher.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 10;
const QString kLoginID = QStringLiteral("bench");

struct Context
{
    QString strStored;
};

Context& TheContext()
{
    static Context context;
    return context;
}

void Show(CFaxPreview& view)
{
    view.OnFitToWindow();
    view.viewport()->repaint();
}

// Beside it, in the same iterations, the cryptography library's own filter pipeline deciphers the
// same stored file: ratio is the opening's time over that.
void BM_OpenFirstPage(benchmark::State& state)
{
    CFaxPreview view;
    view.resize(800, 1000);
    view.show();
    QFile file(TheContext().strStored);
    const std::string text = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    SideBySide sides(state);
    for (auto _ : state) {
        bool bOpened = false;
        sides.Library([&] {
            bOpened = view.OpenFaxFile(TheContext().strStored, 1, false) && view.m_nPageCount == kPages;
            if (bOpened)
                Show(view);
        });
        if (!bOpened) {
            state.SkipWithError("the stored fax does not open");
            break;
        }
        sides.Engine([&] { benchmark::DoNotOptimize(PipelineDecrypt(kLoginID.toStdString(), text)); });
        state.PauseTiming();
        view.CloseFax();
        state.ResumeTiming();
    }
    sides.Report();
}
BENCHMARK(BM_OpenFirstPage)->Unit(benchmark::kMillisecond);

// The part of opening that deciphers the stored file into the private copy.
void BM_Decipher(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    for (auto _ : state) {
        if (!DecryptFileTo(TheContext().strStored, plain, kLoginID)) {
            state.SkipWithError("the stored fax does not decipher");
            break;
        }
    }
    state.counters["stored_kB"] = static_cast<double>(QFileInfo(TheContext().strStored).size()) / 1024;
    state.counters["plain_kB"] = static_cast<double>(QFileInfo(plain).size()) / 1024;
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

void BM_NextPage(benchmark::State& state)
{
    CFaxPreview view;
    view.resize(800, 1000);
    view.show();
    if (!view.OpenFaxFile(TheContext().strStored, 1, false)) {
        state.SkipWithError("the stored fax does not open");
        return;
    }
    for (auto _ : state) {
        if (view.m_nCurPage + 1 == view.m_nPageCount) {
            state.PauseTiming();
            view.OnFirstPage();
            state.ResumeTiming();
        }
        view.OnNextPage();
        Show(view);
    }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    // The resampler's vector forms, switched on as the client's start-up does.
    SetCpuFeatureFlags(DetectCpuFeatures());
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int type) {
        return MsgBox::defaultAnswer(type);
    });
    UserInfo_s user;
    user.LoginID = kLoginID;
    CServer::SetUserInfo(user, false);
    TheContext().strStored = home.FilePath(QStringLiteral("stored.tif"));
    const BenchFax fax(QStringLiteral("第 %1 页 第 %2 行 传真文件 页面解码与缩放 0123456789 ABCDEFGHIJ"));
    if (!fax.WriteStored(TheContext().strStored, kPages, kLoginID))
        return 1;
    return RunBenchmarks(argc, argv);
}
