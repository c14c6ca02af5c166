#include "CMemBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
