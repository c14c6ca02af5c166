/*
 * Checks AxisPlan, which sorts the destination pixels of one axis into copied, edge-clipped and
 * fully covered groups, and ImageResampler, which takes filters and sizes in Init and draws one
 * bitmap into another in Process. Tiny bitmaps with results worked out by hand pin the arithmetic,
 * while a generated pattern and its digests pin whole images. Init comes before Process, and a
 * resampler may be given a new Init and used again. The CPU feature flags are state shared by the
 * whole process; one test switches them to compare scalar with vector output.
 */
#include "CMemBitmap.h"
#include "CpuFeatures.h"
#include "ImageResampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 2 to the power 32. A plan keeps positions and steps as source pixels times this, so a step of
// half a pixel is 2147483648.
constexpr double kFixed = 4294967296.0;

// A 32-bit bitmap with its own block.
struct Bitmap
{
    // The bitmap is built over the vector's storage, so pixels has to stay declared before bitmap:
    // members are initialised in declaration order.
    Bitmap(int32_t nWidth, int32_t nHeight, uint32_t nFill = 0)
        : pixels(static_cast<size_t>(nWidth) * nHeight, nFill), bitmap(reinterpret_cast<uint8_t*>(pixels.data()), nWidth, nHeight, 32)
    {
    }
    // Drops the top byte, so comparisons through At see the three colour bytes only. Tests that
    // care about the fourth byte compare pixels directly.
    uint32_t At(int32_t x, int32_t y) const { return reinterpret_cast<const uint32_t*>(bitmap.Row(y))[x] & 0xFFFFFF; }
    // Writes all 32 bits, so a plain colour value sets the top byte to 0.
    void Set(int32_t x, int32_t y, uint32_t v) { reinterpret_cast<uint32_t*>(bitmap.Row(y))[x] = v; }

    std::vector<uint32_t> pixels;
    CMemBitmap bitmap;
};

// Fills a bitmap from a linear congruential generator with a fixed seed, row by row, wrapping at
// 32 bits. The shift drops the low 8 bits, which repeat soonest in such a generator. The same size
// gives the same pixels in every run, and the stored digests below depend on that: another seed,
// order or shift changes them all.
Bitmap Pattern(int32_t nWidth, int32_t nHeight)
{
    Bitmap b(nWidth, nHeight);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < nHeight; ++y)
        for (int32_t x = 0; x < nWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            b.Set(x, y, (seed >> 8) & 0xFFFFFF);
        }
    return b;
}

// Folds the colour values into 64 bits in the manner of FNV-1a, exclusive-or and then multiply,
// but a whole 24-bit pixel at a time. Order counts, so swapped pixels show up; the top byte and
// the bitmap's size do not enter.
uint64_t Digest(const Bitmap& b)
{
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < b.bitmap.m_nHeight; ++y)
        for (int32_t x = 0; x < b.bitmap.m_nWidth; ++x) {
            h = (h ^ b.At(x, y)) * 1099511628211ull;
        }
    return h;
}

TEST(AxisPlanTest, ClassesOfTheLinearFourTapNearestAndWideFilters)
{
    // 4 pixels enlarged to 8 bilinearly: positions -0.248046875, 0.251953125 ... 3.251953125.
    AxisPlan linear;
    // A destination pixel's centre maps to (i + 0.5) * 0.5 - 0.5 + 1/512, which is -0.248046875
    // for i = 0. The 1/512 is half of an 8-bit fraction step, so cutting the fraction to 8 bits
    // rounds it: 0.251953125 * 256 = 64.5 becomes 64. The first centre lies before source pixel 0
    // and the last, 3.251953125, past pixel 3; both are copies, and the six between blend two
    // pixels.
    ASSERT_TRUE(linear.Setup(0, 8, 1.0 / 512, 4, 8, 4, 2, false, false));
    EXPECT_EQ(linear.m_nStep, static_cast<int64_t>(0.5 * kFixed));
    EXPECT_EQ(linear.m_nPos, static_cast<int64_t>(0.251953125 * kFixed)); // after the precopy pixel
    EXPECT_EQ(linear.m_nPreCopy, 1);
    EXPECT_EQ(linear.m_nMain, 6);
    EXPECT_EQ(linear.m_nPostCopy, 1);
    EXPECT_EQ(linear.m_nPreClip + linear.m_nPostClip + linear.m_nAllClip, 0);

    AxisPlan fourTap;
    // Four taps reach from one pixel before the centre's whole part to two after it. At 0.252 that
    // is -1 to 2, one tap outside; at -0.248 it is -2 to 1, two outside; at 1.252 it is 0 to 3,
    // all inside.
    ASSERT_TRUE(fourTap.Setup(0, 8, 1.0 / 512, 4, 8, 4, 4, false, true));
    EXPECT_EQ(fourTap.m_nPreCopy, 0);
    EXPECT_EQ(fourTap.m_nPreClip2, 1); // -0.248
    EXPECT_EQ(fourTap.m_nPreClip, 2);  // 0.252, 0.752
    EXPECT_EQ(fourTap.m_nMain, 2);     // 1.252, 1.752
    EXPECT_EQ(fourTap.m_nPostClip, 2); // 2.252, 2.752
    EXPECT_EQ(fourTap.m_nPostClip2, 1);
    EXPECT_EQ(fourTap.m_nPostCopy, 0);

    AxisPlan nearest;
    // With an offset of 0.5 the centres are 0.25, 0.75 ... 3.75, and the whole part picks the
    // pixel. The last two, 3.25 and 3.75, fall in the last source pixel and count as copies.
    ASSERT_TRUE(nearest.Setup(0, 8, 0.5, 4, 8, 4, 1, false, false));
    EXPECT_EQ(nearest.m_nPos, static_cast<int64_t>(0.25 * kFixed));
    EXPECT_EQ(nearest.m_nPreCopy, 0);
    EXPECT_EQ(nearest.m_nMain, 6);
    EXPECT_EQ(nearest.m_nPostCopy, 2);

    // 12 taps on a 4-pixel source: no pixel has all its taps inside.
    AxisPlan wide;
    ASSERT_TRUE(wide.Setup(0, 2, 1.0 / 512, 4, 2, 4, 12, false, false));
    EXPECT_EQ(wide.m_nAllClip, 2);
    EXPECT_EQ(wide.m_nPreClip + wide.m_nMain + wide.m_nPostClip + wide.m_nPreCopy + wide.m_nPostCopy, 0);

    // Clipped to the destination: 8 pixels from -3 leave 5, from 0.
    AxisPlan clipped;
    ASSERT_TRUE(clipped.Setup(-3, 8, 1.0 / 512, 4, 100, 4, 2, false, false));
    EXPECT_EQ(clipped.m_nFirst, 0);
    EXPECT_EQ(clipped.m_nCount, 5);
    ASSERT_TRUE(clipped.Setup(6, 8, 1.0 / 512, 4, 10, 4, 2, false, false));
    EXPECT_EQ(clipped.m_nCount, 4);

    AxisPlan failed;
    // Refused are an empty length, a start of 20 on a destination of 10, and a length of 1 when
    // the first flag is set.
    EXPECT_FALSE(failed.Setup(0, 0, 0, 4, 10, 4, 2, false, false));
    EXPECT_FALSE(failed.Setup(20, 8, 0, 4, 10, 4, 2, false, false));
    EXPECT_FALSE(failed.Setup(0, 1, 0, 4, 10, 4, 2, true, false));
}

TEST(ImageResamplerTest, TapsFiltersAndWindowPerChoice)
{
    // One filter choice with its sizes, and the taps and filter that should result. When
    // enlarging, filter 3 ends as 1 and filters 4 to 6 end as 7. When shrinking they stay
    // themselves and the taps grow with the ratio: filter 3 has 2 taps at scale one, 4 for 100 to
    // 50 and 20 for 100 to 10.
    struct Case
    {
        int32_t nFilter;
        double dDst, dSrc;
        int32_t nTaps, nFinal;
    } cases[] = {
        {0, 8, 4, 1, 0},   {1, 8, 4, 2, 1},  {2, 8, 4, 4, 2},  {3, 8, 4, 2, 1},   {4, 8, 4, 4, 7},
        {5, 8, 4, 4, 7},   {6, 8, 4, 4, 7},  {7, 8, 4, 4, 7},  {8, 8, 4, 6, 8},   {3, 50, 100, 4, 3},
        {4, 50, 100, 8, 4}, {5, 50, 100, 8, 5}, {6, 50, 100, 8, 6}, {8, 50, 100, 12, 8}, {3, 10, 100, 20, 3},
    };
    for (const Case& c : cases) {
        ImageResampler resampler;
        resampler.Init(c.nFilter, c.nFilter, c.dDst, c.dDst, c.dSrc, c.dSrc);
        EXPECT_EQ(resampler.GetTapsH(), c.nTaps) << "filter " << c.nFilter << " " << c.dSrc << "->" << c.dDst;
        EXPECT_EQ(resampler.GetTapsV(), c.nTaps);
        EXPECT_EQ(resampler.GetFilterH(), c.nFinal);
        // With the same filter on both axes the window equals the vertical taps, except for
        // nearest and bilinear pairs, which report 0.
        EXPECT_EQ(resampler.GetWindow(), c.nFinal <= 1 ? 0 : c.nTaps);
    }
    ImageResampler mixed;
    // A nearest and bilinear mix does have a window, again the vertical taps: 2 when the vertical
    // filter is bilinear, 1 when it is nearest.
    mixed.Init(0, 1, 8, 8, 4, 4);
    EXPECT_EQ(mixed.GetWindow(), 2);
    mixed.Init(1, 0, 8, 8, 4, 4);
    EXPECT_EQ(mixed.GetWindow(), 1);
}

TEST(ImageResamplerTest, SameSizeCopiesTheColourBytesWithEveryFilter)
{
    const Bitmap src = Pattern(13, 9);
    for (int32_t f = 0; f <= 8; ++f) {
        // The fill differs from the source, so a pixel that Process skipped would fail the
        // comparison.
        Bitmap dst(13, 9, 0xDEADBEEF);
        ImageResampler resampler;
        resampler.Init(f, f, 13, 9, 13, 9);
        ASSERT_TRUE(resampler.Process(dst.bitmap, 0, 0, src.bitmap, 0, 0)) << f;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 13; ++x)
                ASSERT_EQ(dst.At(x, y), src.At(x, y)) << "filter " << f << " at " << x << "," << y;
    }
}

TEST(ImageResamplerTest, BilinearArithmeticByHand)
{
    // Two blue values 0 and 160 enlarged to four: 0, 40 (f = 64), 120 (f = 192), 160.
    Bitmap src(2, 1);
    src.Set(0, 0, 0);
    src.Set(1, 0, 160);
    Bitmap dst(4, 1);
    ImageResampler resampler;
    // A source one row high leaves the vertical filter nothing to blend, so the blue values show
    // the horizontal weights alone: 160 * 64 / 256 = 40 and 160 * 192 / 256 = 120.
    resampler.Init(1, 1, 4, 1, 2, 1);
    ASSERT_TRUE(resampler.Process(dst.bitmap, 0, 0, src.bitmap, 0, 0));
    EXPECT_EQ(dst.At(0, 0), 0u);
    EXPECT_EQ(dst.At(1, 0), 40u);
    EXPECT_EQ(dst.At(2, 0), 120u);
    EXPECT_EQ(dst.At(3, 0), 160u);
}

TEST(ImageResamplerTest, MixedFilterPairsBlendByHand)
{
    // Two rows enlarged to four, columns kept (every horizontal filter copies them at the same
    // size). Vertical centres at -0.248046875, 0.251953125, 0.751953125, 1.251953125 source rows:
    // the first row, blends with f = 64 and 192 of 256, the last row. Both bilinear runs the
    // whole-image pass (centres 1/32 lower, 4-bit weights 4 and 12 of 16): the same bytes here.
    Bitmap src(2, 2);
    src.Set(0, 0, 0x00FF00);
    src.Set(1, 0, 0x640000);
    src.Set(0, 1, 0x0000C8);
    src.Set(1, 1, 0x140000);
    // Fractions of a colour step are cut, not rounded. Third row, with f = 192: green 255 * 64 /
    // 256 = 63 (0x3F), blue 200 * 192 / 256 = 150 (0x96), red (100 * 64 + 20 * 192) / 256 = 40
    // (0x28).
    const uint32_t expected[4][2] = {
        {0x00FF00, 0x640000},
        {0x00BF32, 0x500000}, // green 255 * 192 / 256 = 191, blue 200 * 64 / 256 = 50, red (100 * 192 + 20 * 64) / 256
        {0x003F96, 0x280000},
        {0x0000C8, 0x140000},
    };
    for (int32_t fh : {RESAMPLE_NEAREST, RESAMPLE_BICUBIC75, RESAMPLE_BICUBIC60, RESAMPLE_LANCZOS3, RESAMPLE_BILINEAR}) {
        Bitmap dst(2, 4, 0x777777);
        ImageResampler resampler;
        resampler.Init(fh, RESAMPLE_BILINEAR, 2, 4, 2, 2);
        ASSERT_TRUE(resampler.Process(dst.bitmap, 0, 0, src.bitmap, 0, 0)) << fh;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(dst.At(x, y), expected[y][x]) << "filter " << fh << "/1 at " << x << "," << y;
    }

    // Two rows to five: centres 0.4 rows apart from -0.298046875, blends with f = 26, 128 and 230.
    Bitmap pair(1, 2);
    pair.Set(0, 0, 0x0000C8);
    pair.Set(0, 1, 0x00FA00);
    Bitmap five(1, 5, 0x777777);
    // The weights are cut to whole 256ths: the centre 0.101953125 gives 26.1, so 26; 0.501953125
    // gives 128.5, so 128; 0.901953125 gives 230.9, so 230.
    ImageResampler down;
    down.Init(RESAMPLE_NEAREST, RESAMPLE_BILINEAR, 1, 5, 1, 2);
    ASSERT_TRUE(down.Process(five.bitmap, 0, 0, pair.bitmap, 0, 0));
    // Blue 200 * 230 / 256 = 179 with green 250 * 26 / 256 = 25; 100 with 125; 20 with 224.
    const uint32_t blended[5] = {0x0000C8, 0x0019B3, 0x007D64, 0x00E014, 0x00FA00};
    for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(five.At(0, y), blended[y]) << "filter 0/1 to five rows at " << y;

    // Across bilinear, down nearest: a row 0, 40, 200, 120 enlarged to eight, centres -0.248046875,
    // 0.251953125, ... 3.251953125 (8-bit fractions 64 and 192), each row its own source row.
    Bitmap row(4, 2);
    const uint32_t values[4] = {0, 40, 200, 120};
    for (int32_t x = 0; x < 4; ++x) {
        row.Set(x, 0, values[x]);
        // The second row carries the same values in green, so any blending between the two rows
        // would leave blue in one and green in the other.
        row.Set(x, 1, values[x] << 8);
    }
    // Falling values blend the same way as rising ones: between 200 and 120 with f = 64 the result
    // is (200 * 192 + 120 * 64) / 256 = 180.
    const uint32_t across[8] = {0, 10, 30, 80, 160, 180, 140, 120};
    for (int32_t fv : {RESAMPLE_NEAREST, RESAMPLE_BICUBIC75}) {
        Bitmap dst(8, 2, 0x777777);
        ImageResampler resampler;
        resampler.Init(RESAMPLE_BILINEAR, fv, 8, 2, 4, 2);
        ASSERT_TRUE(resampler.Process(dst.bitmap, 0, 0, row.bitmap, 0, 0)) << fv;
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(dst.At(x, 0), across[x]) << "filter 1/" << fv << " at " << x;
            EXPECT_EQ(dst.At(x, 1), across[x] << 8) << "filter 1/" << fv << " at " << x;
        }
    }
}

TEST(ImageResamplerTest, EdgesReplicateTheOutermostPixels)
{
    // A one-pixel-wide source fills the whole row.
    Bitmap column(1, 3);
    for (int32_t y = 0; y < 3; ++y)
        column.Set(0, y, 0x102030);
    // No destination pixel has a second source column to blend with, so both neighbours have to
    // come from the single one.
    Bitmap wide(9, 3);
    ImageResampler resampler;
    resampler.Init(1, 1, 9, 3, 1, 3);
    ASSERT_TRUE(resampler.Process(wide.bitmap, 0, 0, column.bitmap, 0, 0));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(wide.At(x, y), 0x102030u);

    // Enlarged bilinearly, rows above the first source row copy the interpolated first row and rows
    // at or past the last copy the interpolated last row.
    const Bitmap src = Pattern(4, 4);
    Bitmap dst(8, 16);
    resampler.Init(1, 1, 8, 16, 4, 4);
    ASSERT_TRUE(resampler.Process(dst.bitmap, 0, 0, src.bitmap, 0, 0));
    // Read after Process, because a plan depends on the destination position and size that come
    // with that call. Centres lie 0.25 source rows apart from about -0.375, so rows 0 and 1 fall
    // above the first source row and rows 14 and 15 past the last.
    const AxisPlan& v = resampler.GetPlanV();
    // Without copied rows on both sides the loops below would compare nothing and pass.
    ASSERT_GT(v.m_nPreCopy, 0);
    ASSERT_GT(v.m_nPostCopy, 0);
    for (int32_t x = 0; x < 8; ++x) {
        for (int32_t y = 1; y < v.m_nPreCopy; ++y)
            EXPECT_EQ(dst.At(x, y), dst.At(x, 0));
        for (int32_t y = 16 - v.m_nPostCopy + 1; y < 16; ++y)
            EXPECT_EQ(dst.At(x, y), dst.At(x, 16 - v.m_nPostCopy));
    }
}

TEST(ImageResamplerTest, EnlargingShrinkFiltersActAsTheirInterpolations)
{
    const Bitmap src = Pattern(7, 5);
    // Returns the digest of one enlargement. Both axes grow, 7 to 17 and 5 to 11, so the shrink
    // filters are replaced on each. The check inside is EXPECT because ASSERT returns without a
    // value, which a lambda with a result cannot do.
    auto run = [&](int32_t f) {
        Bitmap dst(17, 11);
        ImageResampler resampler;
        resampler.Init(f, f, 17, 11, 7, 5);
        EXPECT_TRUE(resampler.Process(dst.bitmap, 0, 0, src.bitmap, 0, 0));
        return Digest(dst);
    };
    EXPECT_EQ(run(3), run(1));
    EXPECT_EQ(run(4), run(7));
    EXPECT_EQ(run(5), run(7));
    EXPECT_EQ(run(6), run(7));
}

TEST(ImageResamplerTest, EveryFilterKeepsAUniformColour)
{
    // Every phase of every table weighs 1.0 in total, so a flat colour comes out unchanged at any scale.
    const Bitmap src(19, 15, 0xFF7F01);
    for (int32_t f = 0; f <= 8; ++f) {
        // Shrinks both axes, then shrinks the width at an unchanged height, then enlarges both.
        // Red at 255 and blue at 1 sit next to the ends of the byte range, where a wrong total or
        // a wrapped value shows.
        for (const auto& size : {std::pair<int32_t, int32_t>{5, 4}, {6, 15}, {40, 33}}) {
            Bitmap dst(size.first, size.second);
            ImageResampler resampler;
            resampler.Init(f, f, size.first, size.second, 19, 15);
            ASSERT_TRUE(resampler.Process(dst.bitmap, 0, 0, src.bitmap, 0, 0));
            for (uint32_t p : dst.pixels)
                ASSERT_EQ(p & 0xFFFFFF, 0xFF7F01u) << "filter " << f << " to " << size.first << "x" << size.second;
        }
    }
}

TEST(ImageResamplerTest, OutputBytesPerFilterStayTheSame)
{
    // Digests of the colour bytes of a fixed pattern scaled down (29 x 23 to 11 x 9) and up (to
    // 41 x 37) with each filter. A change here changes what every viewer shows.
    const Bitmap src = Pattern(29, 23);
    // Indexed by filter, then down and up. In the second column filter 3 repeats the digest of 1,
    // and filters 4 to 6 that of 7, since they are replaced when enlarging. The values also depend
    // on Pattern and Digest.
    const uint64_t expected[9][2] = {
        {12347211639750417429ull, 5055924915955514661ull},  {1576742523865707034ull, 12442898500290531947ull},
        {6726167972312186623ull, 14391609229510564875ull},  {5092694570651349471ull, 12442898500290531947ull},
        {8579818074875551220ull, 2199008187896246667ull},   {9967948211359901178ull, 2199008187896246667ull},
        {15068697612322970725ull, 2199008187896246667ull},  {3237357814237911923ull, 2199008187896246667ull},
        {13531214281455434058ull, 16555515066757030202ull},
    };
    for (int32_t f = 0; f <= 8; ++f) {
        Bitmap small(11, 9), large(41, 37);
        ImageResampler down, up;
        down.Init(f, f, 11, 9, 29, 23);
        up.Init(f, f, 41, 37, 29, 23);
        ASSERT_TRUE(down.Process(small.bitmap, 0, 0, src.bitmap, 0, 0));
        ASSERT_TRUE(up.Process(large.bitmap, 0, 0, src.bitmap, 0, 0));
        EXPECT_EQ(Digest(small), expected[f][0]) << "filter " << f << " down";
        EXPECT_EQ(Digest(large), expected[f][1]) << "filter " << f << " up";
    }
}

TEST(ImageResamplerTest, VectorFormsGiveTheScalarBytes)
{
    const uint32_t nMask = DetectCpuFeatures();
    EXPECT_EQ(g_nCpuFlags, nMask);
    if (!(nMask & 0x20))
        GTEST_SKIP() << "no SSE2 on this processor";
    EXPECT_EQ(nMask & 0x03, 0x03u);
    const Bitmap src = Pattern(97, 61);
    // Target size and position in a 120 x 160 destination. The rows cover shrinking, an offset, an
    // enlargement cut at the left, top and right, a plain copy, an axis pair that shrinks across
    // and grows down, and a fractional position.
    struct Size
    {
        double w, h, x, y;
    } sizes[] = {{31, 19, 0, 0}, {43, 27, 3, 2}, {200, 150, -5, -7}, {97, 61, 0, 0}, {11, 140, 0, 0}, {9, 5, 1.5, 0.25}};
    for (int32_t fh = 0; fh <= 8; ++fh) {
        // Each horizontal filter runs with itself and with another vertical one, for example 0
        // with 3 and 6 with 0, so mixed pairs are compared too.
        for (int32_t fv : {fh, (fh + 3) % 9}) {
            for (const Size& size : sizes) {
                Bitmap scalar(120, 160, 0x55555555);
                ImageResampler a;
                // The flags are set before Init here and in the vector runs, so each resampler
                // sees one setting from start to end.
                EXPECT_EQ(SetCpuFeatureFlags(0), 0u);
                a.Init(fh, fv, size.w, size.h, 97, 61);
                ASSERT_TRUE(a.Process(scalar.bitmap, size.x, size.y, src.bitmap, 0, 0));
                // The narrow vector forms alone, then with the wide one where the processor has it.
                for (uint32_t nFlags : {nMask & ~0x100u, nMask}) {
                    Bitmap vector(120, 160, 0x55555555);
                    ImageResampler b;
                    SetCpuFeatureFlags(nFlags);
                    ASSERT_TRUE(g_bSse2);
                    EXPECT_EQ(g_bAvx2, (nFlags & 0x100) != 0);
                    b.Init(fh, fv, size.w, size.h, 97, 61);
                    ASSERT_TRUE(b.Process(vector.bitmap, size.x, size.y, src.bitmap, 0, 0));
                    // Compares whole 32-bit pixels, so the top byte and the filled area outside
                    // the rectangle have to match as well.
                    ASSERT_EQ(scalar.pixels, vector.pixels)
                        << fh << "/" << fv << " to " << size.w << "x" << size.h << " flags " << nFlags;
                }
            }
        }
    }
    // The flags outlive the test, so the tests that run after it in this process start from 0.
    SetCpuFeatureFlags(0);
}

TEST(ImageResamplerTest, RectanglesAreCutAtTheDestinationAndBadInputsRefused)
{
    const Bitmap src = Pattern(8, 8);
    Bitmap dst(10, 10, 0xABCDEF);
    ImageResampler resampler;
    resampler.Init(2, 2, 8, 8, 8, 8);
    ASSERT_TRUE(resampler.Process(dst.bitmap, 5, 6, src.bitmap, 0, 0));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // An 8 x 8 picture at (5, 6) keeps only its first 5 columns and 4 rows; the rest of
            // the destination keeps its fill.
            if (x >= 5 && y >= 6)
                EXPECT_EQ(dst.At(x, y), src.At(x - 5, y - 6));
            else
                EXPECT_EQ(dst.At(x, y), 0xABCDEFu);
        }

    Bitmap untouched(10, 10, 0x111111);
    // Both positions miss by the smallest step: x = 10 starts at the destination's right edge, and
    // x = -8 with a width of 8 ends at its left edge.
    EXPECT_FALSE(resampler.Process(untouched.bitmap, 10, 0, src.bitmap, 0, 0));
    EXPECT_FALSE(resampler.Process(untouched.bitmap, -8, 0, src.bitmap, 0, 0));
    std::vector<uint8_t> rgb(8 * 8 * 3);
    // A 24-bit bitmap is refused on either side, as destination and as source.
    CMemBitmap deep(rgb.data(), 8, 8, 24);
    EXPECT_FALSE(resampler.Process(deep, 0, 0, src.bitmap, 0, 0));
    EXPECT_FALSE(resampler.Process(untouched.bitmap, 0, 0, deep, 0, 0));
    // Init takes a zero width without reporting it; the refusal comes from Process.
    resampler.Init(1, 1, 0, 5, 8, 8);
    EXPECT_FALSE(resampler.Process(untouched.bitmap, 0, 0, src.bitmap, 0, 0));
    for (uint32_t p : untouched.pixels)
        EXPECT_EQ(p, 0x111111u);
}

} // namespace
