// A fine fax page (1728 x 2292) scaled to the size a window shows it at (800 x 1061) with each
// filter of the page resampler (vector and scalar forms), and in the same run with Qt's smooth
// scaling for comparison.
#include "CMemBitmap.h"
#include "CpuFeatures.h"
#include "ImageResampler.h"
#include "RunBenchmarks.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPageWidth = 1728;
constexpr int kPageHeight = 2292;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 1061;

// Text-like black runs on white, as 32-bit words.
QImage FaxPage()
{
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    uint32_t seed = 7;
    for (int y = 60; y + 20 < kPageHeight; y += 40)
        for (int x = 60; x + 30 < kPageWidth; x += 28) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0)
                continue;
            const int nRun = 6 + static_cast<int>((seed >> 8) % 20);
            for (int dy = 0; dy < 14; ++dy)
                for (int dx = 0; dx < nRun; ++dx)
                    page.setPixel(x + dx, y + dy, qRgb(0, 0, 0));
        }
    return page;
}

void BM_Resampler(benchmark::State& state)
{
    QImage page = FaxPage();
    CMemBitmap src(page.bits(), kPageWidth, kPageHeight, 32);
    std::vector<uint32_t> view(static_cast<size_t>(kViewWidth) * kViewHeight);
    CMemBitmap dst(reinterpret_cast<uint8_t*>(view.data()), kViewWidth, kViewHeight, 32);
    const int32_t nFilter = static_cast<int32_t>(state.range(0));
    // Second argument 1: the vector forms, as the program runs them; 0: the scalar forms.
    SetCpuFeatureFlags(state.range(1) ? DetectCpuFeatures() : 0);
    ImageResampler resampler;
    for (auto _ : state) {
        resampler.Init(nFilter, nFilter, kViewWidth, kViewHeight, kPageWidth, kPageHeight);
        benchmark::DoNotOptimize(resampler.Process(dst, 0, 0, src, 0, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Resampler)->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {1, 0}})->Unit(benchmark::kMillisecond);

void BM_QtSmooth(benchmark::State& state)
{
    const QImage page = FaxPage();
    for (auto _ : state) {
        QImage view = page.scaled(kViewWidth, kViewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_QtSmooth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
