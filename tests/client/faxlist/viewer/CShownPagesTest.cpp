// The shown file's pages: counted on reading, each decoded into 32-bit words as libtiff reads it,
// the first page and the count kept when only later pages changed.
#include "CShownPages.h"

#include "CMemBitmap.h"
#include "FaxPages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sizes are compared first, so the loops below never read past either image. The bitmap's rows
// are taken as packed, width words each, while the page's rows go through constScanLine, which
// follows QImage's own stride.
bool SamePixels(const CMemBitmap& bitmap, const QImage& page)
{
    if (bitmap.m_nWidth != page.width() || bitmap.m_nHeight != page.height())
        return false;
    for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bitmap.m_pData) + static_cast<size_t>(y) * page.width();
        const auto* expected = reinterpret_cast<const uint32_t*>(page.constScanLine(y));
        // Setting the top byte on both sides leaves only the low 24 bits to compare: 0x00123456
        // equals 0xFF123456.
        for (int x = 0; x < page.width(); ++x)
            if ((row[x] | 0xFF000000u) != (expected[x] | 0xFF000000u))
                return false;
    }
    return true;
}

TEST(CShownPagesTest, ReadsCountsAndDecodesEveryPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fax.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 400, 2),
                                           FaxPages::MakePage(1728, 500, 3)}));
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(path);
    ASSERT_EQ(pages.size(), 3u);

    CShownPages shown;
    EXPECT_FALSE(shown.Page());
    ASSERT_EQ(shown.Read(path, false), 3);
    // Loading out of order, from the last page back to the first, shows that each page is found by
    // its index and not by reading on from the one before.
    for (int index : {2, 0, 1}) {
        ASSERT_TRUE(shown.Load(index)) << index;
        ASSERT_TRUE(shown.Page());
        EXPECT_TRUE(SamePixels(*shown.Page(), pages[size_t(index)].pixels)) << index;
        EXPECT_EQ(shown.XDpi(), 204);
        EXPECT_EQ(shown.YDpi(), 196);
    }
    // Indexes count from 0, so with three pages 3 is the first one out of range.
    EXPECT_FALSE(shown.Load(3));
    shown.Free();
    EXPECT_FALSE(shown.Page());

    // Only a later page changed: the count and the first page are those read before.
    ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 400, 2)}));
    // The order of these two reads matters: the one with false counts afresh and would replace the
    // 3 that the one with true must still return, even after Free.
    EXPECT_EQ(shown.Read(path, true), 3);
    EXPECT_EQ(shown.Read(path, false), 2);

    shown.Clear();
    EXPECT_FALSE(shown.Page());
    // Index 1 existed in the two-page file just read, so the failure comes from Clear and not from
    // the range.
    EXPECT_FALSE(shown.Load(1)) << "nothing read";
}

TEST(CShownPagesTest, AFileWithoutPagesShowsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString junk = dir.filePath(QStringLiteral("junk.tif"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(500, 'x'));
    // Closing flushes the bytes to disk before Read opens the file by its path.
    file.close();
    CShownPages shown;
    EXPECT_EQ(shown.Read(junk, false), 0);
    EXPECT_EQ(shown.Read(dir.filePath(QStringLiteral("missing.tif")), false), 0);
    EXPECT_FALSE(shown.Load(0));
}

} // namespace
