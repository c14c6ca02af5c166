#include "CMemBitmap.h"
#include "DibInfoHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A 32-bit bitmap with its own block, read and written by image coordinates.
struct Bitmap
{
    Bitmap(int32_t nWidth, int32_t nHeight, uint32_t nFill)
        : pixels(static_cast<size_t>(nWidth) * nHeight, nFill), bitmap(reinterpret_cast<uint8_t*>(pixels.data()), nWidth, nHeight, 32)
    {
    }
    uint32_t At(int32_t x, int32_t y) const { return reinterpret_cast<const uint32_t*>(bitmap.Row(y))[x]; }
    void Set(int32_t x, int32_t y, uint32_t v) { reinterpret_cast<uint32_t*>(bitmap.Row(y))[x] = v; }
    // The image rows, first row first.
    std::vector<std::vector<uint32_t>> Rows(uint32_t nMask = 0xFFFFFFFF) const
    {
        std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(bitmap.m_nHeight));
        for (int32_t y = 0; y < bitmap.m_nHeight; ++y)
            for (int32_t x = 0; x < bitmap.m_nWidth; ++x)
                rows[static_cast<size_t>(y)].push_back(At(x, y) & nMask);
        return rows;
    }

    std::vector<uint32_t> pixels;
    CMemBitmap bitmap;
};

using Rows = std::vector<std::vector<uint32_t>>;

TEST(CMemBitmapTest, PitchModuloAndSizeForEachDepth)
{
    struct Case
    {
        int32_t nWidth, nDepth, nPitch, nModulo;
    } cases[] = {{1729, 24, 5188, 1}, {1728, 1, 216, 0}, {3, 8, 4, 1}, {5, 32, 20, 0}, {17, 1, 4, 1}};
    for (const Case& c : cases) {
        CMemBitmap bitmap(nullptr, c.nWidth, 3, c.nDepth);
        EXPECT_EQ(bitmap.m_nPitch, c.nPitch) << c.nWidth << "x" << c.nDepth;
        EXPECT_EQ(bitmap.m_nModulo, c.nModulo);
        EXPECT_EQ(bitmap.m_nSize, c.nPitch * 3);
    }
}

TEST(CMemBitmapTest, PitchOfWholeQuadWords)
{
    struct Case
    {
        int32_t nWidth, nDepth, nPitch, nModulo;
    } cases[] = {{3, 32, 16, 4}, {2, 32, 8, 0}, {1729, 1, 224, 7}, {9, 24, 32, 5}};
    for (const Case& c : cases) {
        CMemBitmap bitmap(nullptr, c.nWidth, 3, c.nDepth);
        bitmap.SetPitch8();
        EXPECT_EQ(bitmap.m_nPitch, c.nPitch) << c.nWidth << "x" << c.nDepth;
        EXPECT_EQ(bitmap.m_nModulo, c.nModulo);
        EXPECT_EQ(bitmap.m_nSize, c.nPitch * 3);
    }
}

TEST(CMemBitmapTest, HeadersFromTheWidthAndFromThePitch)
{
    struct Case
    {
        int32_t nWidth, nHeight, nDepth;
        bool bPitch8;
        int32_t nHeaderWidth;
        uint32_t nImageSize, nImageSizeFromPitch;
    } cases[] = {
        {3, 2, 32, false, 3, 24, 24},
        {3, 2, 32, true, 4, 24, 32},        // 16-byte rows hold four pixels
        {1729, 3, 1, true, 1792, 660, 672}, // 224-byte rows against 220
        {1728, 5, 1, true, 1728, 1080, 1080},
    };
    for (const Case& c : cases) {
        CMemBitmap bitmap(nullptr, c.nWidth, c.nHeight, c.nDepth);
        if (c.bPitch8)
            bitmap.SetPitch8();
        DibInfoHeader header;
        header.nXPelsPerMeter = header.nClrUsed = 99;
        bitmap.FillHeader(header);
        const uint8_t widthBytes[4] = {uint8_t(c.nWidth), uint8_t(c.nWidth >> 8), 0, 0};
        uint8_t bytes[40];
        header.WriteTo(bytes);
        // 40, width, height, planes 1, bit count, no compression, image size, the rest 0.
        const uint8_t expected[40] = {40, 0, 0, 0, widthBytes[0], widthBytes[1], 0, 0, uint8_t(c.nHeight), 0, 0, 0,
                                      1, 0, uint8_t(c.nDepth), 0, 0, 0, 0, 0, uint8_t(c.nImageSize),
                                      uint8_t(c.nImageSize >> 8), 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 40), std::vector<uint8_t>(expected, expected + 40)) << c.nWidth;

        bitmap.FillHeaderFromPitch(header);
        EXPECT_EQ(header.nWidth, c.nHeaderWidth) << c.nWidth;
        EXPECT_EQ(header.nHeight, c.nHeight);
        EXPECT_EQ(header.nBitCount, c.nDepth);
        EXPECT_EQ(header.nSizeImage, c.nImageSizeFromPitch);
        EXPECT_EQ(header.nXPelsPerMeter, 0);
        EXPECT_EQ(header.nClrUsed, 0u);
    }
}

TEST(CMemBitmapTest, FillRectClipsToTheBitmap)
{
    const uint32_t c = 0xAABBCCDD;
    struct Case
    {
        int32_t x, y, w, h;
        Rows rows;
    } cases[] = {
        {-2, 1, 5, 1, {{0, 0, 0, 0}, {c, c, c, 0}, {0, 0, 0, 0}}}, // x = -2, width 5: columns 0 to 2
        {1, -1, 2, 2, {{0, c, c, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {3, 2, 5, 5, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, c}}},
        {2, 1, -1, -1, {{0, 0, 0, 0}, {0, 0, c, c}, {0, 0, c, c}}},
        {0, 0, -1, -1, {{c, c, c, c}, {c, c, c, c}, {c, c, c, c}}},
    };
    for (const Case& k : cases) {
        Bitmap b(4, 3, 0);
        ASSERT_TRUE(b.bitmap.FillRect(k.x, k.y, k.w, k.h, c)) << k.x << "," << k.y;
        EXPECT_EQ(b.Rows(), k.rows) << k.x << "," << k.y;
    }
    // The stored rows are bottom-up: image row 0 is the last stored row.
    Bitmap b(2, 2, 0);
    ASSERT_TRUE(b.bitmap.FillRect(0, 0, 2, 1, 7));
    EXPECT_EQ(b.pixels, (std::vector<uint32_t>{0, 0, 7, 7}));

    Bitmap empty(4, 3, 5);
    EXPECT_FALSE(empty.bitmap.FillRect(4, 0, 2, 2, c));
    EXPECT_FALSE(empty.bitmap.FillRect(0, -3, 2, 3, c));
    EXPECT_FALSE(empty.bitmap.FillRect(1, 1, 0, 1, c));
    CMemBitmap deep(reinterpret_cast<uint8_t*>(empty.pixels.data()), 4, 3, 24);
    EXPECT_FALSE(deep.FillRect(0, 0, 1, 1, c));
    EXPECT_EQ(empty.pixels, std::vector<uint32_t>(12, 5));
}

TEST(CMemBitmapTest, ClipBlitCutsBothSides)
{
    // Source 4 x 3 onto a bitmap 5 x 2.
    struct Case
    {
        int32_t x, y, sx, sy, w, h;
        bool bResult;
        int32_t cx, cy, csx, csy, cw, ch;
    } cases[] = {
        {0, 0, 0, 0, -1, -1, true, 0, 0, 0, 0, 4, 2},
        {2, 0, -1, 0, 3, 1, true, 3, 0, 0, 0, 2, 1}, // source start before its edge moves the target
        {-2, 0, 1, 1, 3, 2, true, 0, 0, 3, 1, 1, 2}, // target start before its edge moves the source
        {0, 0, 0, -1, 1, 2, true, 0, 1, 0, 0, 1, 1},
        {4, 0, 3, 0, 4, 1, true, 4, 0, 3, 0, 1, 1},
        {1, 1, 2, 0, 9, 9, true, 1, 1, 2, 0, 2, 1},
        {5, 0, 0, 0, 1, 1, false, 5, 0, 0, 0, 0, 1},
        {0, 0, -4, 0, 4, 1, false, 4, 0, 0, 0, 0, 1},
    };
    std::vector<uint32_t> s(12), d(10);
    const CMemBitmap src(reinterpret_cast<uint8_t*>(s.data()), 4, 3, 32);
    const CMemBitmap dst(reinterpret_cast<uint8_t*>(d.data()), 5, 2, 32);
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
        EXPECT_EQ(dst.ClipBlit(x, y, src, sx, sy, w, h), c.bResult) << c.x << "," << c.y << " from " << c.sx << "," << c.sy;
        if (c.bResult)
            EXPECT_EQ(std::vector<int32_t>({x, y, sx, sy, w, h}), std::vector<int32_t>({c.cx, c.cy, c.csx, c.csy, c.cw, c.ch}))
                << c.x << "," << c.y << " from " << c.sx << "," << c.sy;
        else
            EXPECT_LE(std::min(w, h), 0);
    }
}

TEST(CMemBitmapTest, TableMappedBlits)
{
    Bitmap src(2, 2, 0);
    src.Set(0, 0, 0xFF102030);
    src.Set(1, 0, 0x00000000);
    src.Set(0, 1, 0x12FF0080);
    src.Set(1, 1, 0x01020304);
    std::array<uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);

    // Every colour byte through the same table, the fourth byte cleared.
    const uint32_t o = 0x11111111;
    Bitmap dst(3, 3, o);
    ASSERT_TRUE(dst.bitmap.BlitXlatBytes(1, 1, src.bitmap, 0, 0, -1, -1, inverse));
    EXPECT_EQ(dst.Rows(), (Rows{{o, o, o}, {o, 0x00EFDFCF, 0x00FFFFFF}, {o, 0x0000FF7F, 0x00FDFCFB}}));
    // Cut at the target's top and right edges: only source pixel (0, 1) lands, at (2, 0).
    Bitmap cut(3, 3, o);
    ASSERT_TRUE(cut.bitmap.BlitXlatBytes(2, -1, src.bitmap, 0, 0, -1, -1, inverse));
    EXPECT_EQ(cut.Rows(), (Rows{{o, o, 0x0000FF7F}, {o, o, o}, {o, o, o}}));

    // Each channel its own byte of the table word: blue the lowest (i), green the second (2i),
    // red the third (255 - i).
    std::array<uint32_t, 256> words{};
    for (uint32_t i = 0; i < 256; ++i)
        words[i] = 0xAB000000 | (255 - i) << 16 | ((2 * i) & 0xFF) << 8 | i;
    Bitmap masked(2, 1, o);
    ASSERT_TRUE(masked.bitmap.BlitXlatMasked(0, 0, src.bitmap, 0, 0, 2, 1, words));
    EXPECT_EQ(masked.Rows(), (Rows{{0x00EF4030, 0x00FF0000}}));
    ASSERT_TRUE(masked.bitmap.BlitXlatMasked(1, 0, src.bitmap, 1, 1, 1, 1, words));
    EXPECT_EQ(masked.Rows(), (Rows{{0x00EF4030, 0x00FD0604}}));

    // Nothing left, or a bitmap that is not 32-bit: false, nothing written.
    Bitmap untouched(3, 3, o);
    EXPECT_FALSE(untouched.bitmap.BlitXlatBytes(3, 0, src.bitmap, 0, 0, -1, -1, inverse));
    EXPECT_FALSE(untouched.bitmap.BlitXlatMasked(0, 0, src.bitmap, 2, 0, -1, -1, words));
    CMemBitmap deep(src.bitmap.m_pData, 2, 2, 24);
    EXPECT_FALSE(untouched.bitmap.BlitXlatBytes(0, 0, deep, 0, 0, -1, -1, inverse));
    EXPECT_FALSE(untouched.bitmap.BlitXlatMasked(0, 0, deep, 0, 0, -1, -1, words));
    CMemBitmap deepTarget(untouched.bitmap.m_pData, 3, 3, 24);
    EXPECT_FALSE(deepTarget.BlitXlatBytes(0, 0, src.bitmap, 0, 0, -1, -1, inverse));
    EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(9, o));
}

TEST(CMemBitmapTest, StretchNearestRepeatsPixels)
{
    const uint32_t a = 0x0A, b = 0x0B00, c = 0x0C0000, d = 0x0D0D0D, o = 0x777777;
    Bitmap src(2, 2, 0);
    src.Set(0, 0, a);
    src.Set(1, 0, b);
    src.Set(0, 1, c);
    src.Set(1, 1, d);

    // Twice the size: centres at 0.25, 0.75, 1.25, 1.75 source pixels.
    Bitmap twice(4, 4, o);
    ASSERT_TRUE(twice.bitmap.StretchNearest(0, 0, 4, 4, src.bitmap, 0, 0, 2, 2));
    EXPECT_EQ(twice.Rows(0xFFFFFF), (Rows{{a, a, b, b}, {a, a, b, b}, {c, c, d, d}, {c, c, d, d}}));

    // The source's right column into a 2 x 2 rectangle at (1, 1); the rest stays.
    Bitmap part(4, 4, o);
    ASSERT_TRUE(part.bitmap.StretchNearest(1, 1, 2, 2, src.bitmap, 1, 0, 1, 2));
    EXPECT_EQ(part.Rows(0xFFFFFF), (Rows{{o, o, o, o}, {o, b, b, o}, {o, d, d, o}, {o, o, o, o}}));

    // Halved: each target pixel takes the source pixel under its centre (1 and 3 of 0..3).
    Bitmap wide(4, 1, 0);
    for (int32_t x = 0; x < 4; ++x)
        wide.Set(x, 0, static_cast<uint32_t>(x + 1));
    Bitmap half(2, 1, o);
    ASSERT_TRUE(half.bitmap.StretchNearest(0, 0, 2, 1, wide.bitmap, 0, 0, 4, 1));
    EXPECT_EQ(half.Rows(0xFFFFFF), (Rows{{2, 4}}));

    Bitmap untouched(4, 4, o);
    EXPECT_FALSE(untouched.bitmap.StretchNearest(4, 0, 2, 2, src.bitmap, 0, 0, 2, 2));
    CMemBitmap deep(src.bitmap.m_pData, 2, 2, 24);
    EXPECT_FALSE(untouched.bitmap.StretchNearest(0, 0, 4, 4, deep, 0, 0, 2, 2));
    EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(16, o));
}

TEST(CMemBitmapTest, StretchBilinearCentresSourcesAThirtySecondBothWays)
{
    // Blue 0, 160 over 80, 240 to 4 x 4: centres at -0.21875, 0.28125, 0.78125, 1.28125 both ways.
    // Rows inside the source weigh four pixels with 4-bit fractions (4 and 12); the columns before
    // and after take the edge column's vertical blend; the rows before and after are the first and
    // last source row interpolated across (8-bit fractions 72 and 200).
    Bitmap src(2, 2, 0);
    src.Set(1, 0, 160);
    src.Set(0, 1, 80);
    src.Set(1, 1, 240);
    Bitmap dst(4, 4, 0x777777);
    ASSERT_TRUE(dst.bitmap.StretchBilinear(0, 0, 4, 4, src.bitmap, 0, 0, 2, 2));
    EXPECT_EQ(dst.Rows(0xFFFFFF), (Rows{{0, 45, 125, 160}, {20, 60, 140, 180}, {60, 100, 180, 220}, {80, 125, 205, 240}}));

    std::vector<uint8_t> rgb(48);
    CMemBitmap deep(rgb.data(), 4, 4, 24);
    EXPECT_FALSE(deep.StretchBilinear(0, 0, 4, 4, src.bitmap, 0, 0, 2, 2));
    EXPECT_FALSE(dst.bitmap.StretchBilinear(0, -4, 4, 4, src.bitmap, 0, 0, 2, 2));
}

TEST(CMemBitmapTest, QuarterTurnsMovePixelsAndUndoEachOther)
{
    std::vector<uint32_t> pixels{1, 2};
    CMemBitmap bitmap(reinterpret_cast<uint8_t*>(pixels.data()), 2, 1, 32);
    bitmap.Rotate90();
    EXPECT_EQ(bitmap.m_nWidth, 1);
    EXPECT_EQ(bitmap.m_nHeight, 2);
    EXPECT_EQ(bitmap.m_nPitch, 4);
    // Stored row r, column x goes to stored row x, column height - 1 - r.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{1, 2}));
    bitmap.Rotate270();
    EXPECT_EQ(bitmap.m_nWidth, 2);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{1, 2}));

    // 3 x 2, stored rows {1 2 3} {4 5 6}.
    std::vector<uint32_t> block{1, 2, 3, 4, 5, 6};
    CMemBitmap wide(reinterpret_cast<uint8_t*>(block.data()), 3, 2, 32);
    wide.Rotate90();
    EXPECT_EQ(block, (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
    wide.Rotate270();
    EXPECT_EQ(block, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    wide.Rotate270();
    EXPECT_EQ(block, (std::vector<uint32_t>{3, 6, 2, 5, 1, 4}));
}

TEST(CMemBitmapTest, CopyRectOutClipsAndCopiesInStorageOrder)
{
    // 4 x 3; stored row s holds 10 * s + x, so image row y is stored row 2 - y.
    std::vector<uint32_t> block(12);
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t x = 0; x < 4; ++x)
            block[s * 4 + x] = 10 * s + x;
    CMemBitmap bitmap(reinterpret_cast<uint8_t*>(block.data()), 4, 3, 32);

    std::vector<uint32_t> out(12, 99);
    // Image rows 0-1, columns 2-5: cut to columns 2-3; stored rows 1 and 2, the lower first.
    ASSERT_TRUE(bitmap.CopyRectOut(out.data(), 2, 0, 4, 2));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 5), (std::vector<uint32_t>{12, 13, 22, 23, 99}));

    // A negative x shortens the width: x = -2, width 5 copies columns 0-2.
    std::fill(out.begin(), out.end(), 99);
    ASSERT_TRUE(bitmap.CopyRectOut(out.data(), -2, 2, 5, 1));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 4), (std::vector<uint32_t>{0, 1, 2, 99}));

    // -1 takes the whole bitmap.
    ASSERT_TRUE(bitmap.CopyRectOut(out.data(), 0, 0, -1, -1));
    EXPECT_EQ(out, block);

    EXPECT_FALSE(bitmap.CopyRectOut(out.data(), 4, 0, 2, 2));
    EXPECT_FALSE(bitmap.CopyRectOut(out.data(), 0, -3, 2, 3));
    CMemBitmap deep(reinterpret_cast<uint8_t*>(block.data()), 4, 3, 24);
    EXPECT_FALSE(deep.CopyRectOut(out.data(), 0, 0, 1, 1));
}

} // namespace
