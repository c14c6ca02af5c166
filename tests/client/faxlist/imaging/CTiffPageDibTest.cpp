/*
 * Checks how TIFF fax pages are counted, loaded as 24-bit bottom-up bitmaps, sized for paper and
 * written as BMP files. The loading tests write a TIFF into a temporary folder, call ReadPages to
 * name and count it, then give LoadPage zero-based indices; it fills a DIBSection and leaves the
 * page's size and resolution in the reader. The print size is worked out from those four reader
 * fields, so its test sets them by hand and needs no file. WriteBmp takes a DIBSection built
 * directly with Create.
 */
#include "CTiffPageDib.h"
#include "DIBSection.h"
#include "FaxPages.h"
#include "OneStripTiff.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

namespace {

class CTiffPageDibTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Googletest builds a new fixture for each test, so every test gets its own folder, removed
    // with its contents when the fixture is destroyed; file names can repeat between tests.
    QTemporaryDir m_dir;
};

TEST_F(CTiffPageDibTest, CountsAndLoadsPagesWithTheirResolution)
{
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 1143, 0), FaxPages::MakePage(1728, 1143, 1),
                                    FaxPages::MakePage(1728, 1143, 2)};
    FaxPages::TiffOptions standard;
    standard.fYRes = 98;
    standard.nCompression = 3;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), pages, standard));

    CTiffPageDib reader;
    EXPECT_EQ(reader.ReadPages(Path("missing.tif")), 0);
    // A failed ReadPages returns 0 and leaves the file name empty; the same reader can then be
    // given another file.
    EXPECT_TRUE(reader.m_strFileName.isEmpty());
    ASSERT_EQ(reader.ReadPages(Path("fax.tif")), 3);
    EXPECT_EQ(reader.m_strFileName, Path("fax.tif"));

    DIBSection dib;
    // Page indices start at 0, so 1 is the middle page and is compared with pages[1] below; with
    // three pages, 3 is already out of range.
    ASSERT_EQ(reader.LoadPage(dib, 1), 1);
    EXPECT_EQ(reader.m_nWidth, 1728);
    EXPECT_EQ(reader.m_nHeight, 1143);
    EXPECT_EQ(reader.m_nXRes, 204);
    EXPECT_EQ(reader.m_nYRes, 98);
    // Stored row 0 is the page's last line; white comes out 254 (weighed by an alpha of 255), black 0.
    const QImage& page = pages[1];
    // Both edge lines are included, so a flip that is off by one row shows up. The column step of
    // 7 shares no factor with 8, so the samples reach all eight bit positions of the 1-bit source
    // bytes.
    for (int y : {0, 21, 600, 1142}) {
        const uint8_t* pRow = dib.GetBits() + static_cast<size_t>(1142 - y) * static_cast<size_t>(dib.GetRowBytes());
        for (int x = 0; x < 1728; x += 7) {
            // A set pixel index means black in these pages. The first and third bytes of the
            // 3-byte pixel are then checked against the same grey value.
            const uint8_t expected = page.pixelIndex(x, y) ? 0 : 254;
            ASSERT_EQ(pRow[x * 3], expected) << x << "," << y;
            ASSERT_EQ(pRow[x * 3 + 2], expected);
        }
    }
    EXPECT_EQ(reader.LoadPage(dib, 3), 0);
    EXPECT_EQ(reader.LoadPage(dib, -1), 0);
}

// Only the pages a file holds whole are pages to send or print, as the image editor counts them: a
// directory whose strip lies past the end of the file names no page, and a file cut inside a
// page's data ends before that page.
TEST_F(CTiffPageDibTest, CountsOnlyThePagesTheFileHoldsWhole)
{
    const QByteArray whole = FaxPages::OneStripTiff(110, true);
    ASSERT_EQ(whole.size(), 110 + 21600);
    FaxPages::TiffOptions first;
    // With the directories ahead of the page data, cutting the tail of the file damages only pixel
    // data: all three pages stay listed, and the last one has to be rejected for its missing
    // bytes.
    first.bDirectoryFirst = true;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("three.tif"), {FaxPages::MakePage(1728, 300, 0), FaxPages::MakePage(1728, 300, 1),
                                                        FaxPages::MakePage(1728, 300, 2)}, first));
    QFile three(Path("three.tif"));
    ASSERT_TRUE(three.open(QIODevice::ReadOnly));
    const QByteArray threePages = three.readAll();
    struct Case
    {
        const char* pszName;
        QByteArray bytes;
        int32_t nPages;
    } cases[] = {
        {"one whole page", whole, 1},
        {"the only strip past the end", FaxPages::OneStripTiff(110, false), 0},
        {"the only strip far past the end", FaxPages::OneStripTiff(4096, false), 0},
        {"the strip's last bytes missing", whole.left(whole.size() - 1), 0},
        {"three pages, directories first", threePages, 3},
        {"three pages, cut inside the last one's data", threePages.left(threePages.size() - 600), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QFile file(Path("case.tif"));
        // The same file is reused for all cases, and Truncate keeps the tail of a longer earlier
        // case from completing a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        CTiffPageDib reader;
        EXPECT_EQ(reader.ReadPages(Path("case.tif")), c.nPages);
        DIBSection dib;
        // The count doubles as the first invalid index: with 2 whole pages, index 2 must fail and
        // index 1 must load. With 0 pages even index 0 fails.
        EXPECT_EQ(reader.LoadPage(dib, c.nPages), 0) << "no page past the whole ones";
        if (c.nPages > 0) {
            EXPECT_EQ(reader.LoadPage(dib, c.nPages - 1), 1);
        }
    }
}

// A page declaring more than the page readers' bound (10,000 dots a side, 40 million in all) is
// not loaded for printing; one at the bound is.
TEST_F(CTiffPageDibTest, PagesBeyondTheSizeBoundAreNotLoaded)
{
    // The first page breaks the side limit by one dot. The second keeps both sides within it, but
    // 8000 x 5001 is 40,008,000 dots, over the total. The third sits exactly on the side limit.
    ASSERT_TRUE(FaxPages::WriteTiff(Path("pages.tif"), {FaxPages::MakePage(10001, 2, 0), FaxPages::MakePage(8000, 5001, 1),
                                                        FaxPages::MakePage(10000, 3, 2)}));
    CTiffPageDib reader;
    // The size bound applies when loading, not when counting, so all three pages are still
    // counted.
    ASSERT_EQ(reader.ReadPages(Path("pages.tif")), 3);
    DIBSection dib;
    EXPECT_EQ(reader.LoadPage(dib, 0), 0);
    EXPECT_EQ(reader.LoadPage(dib, 1), 0);
    ASSERT_EQ(reader.LoadPage(dib, 2), 1);
    EXPECT_EQ(reader.m_nWidth, 10000);
}

TEST_F(CTiffPageDibTest, ResolutionDefaultsAndCentimetres)
{
    const std::vector<QImage> pages{FaxPages::MakePage(100, 40, 0)};
    FaxPages::TiffOptions none;
    none.bResolution = false;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("none.tif"), pages, none));
    FaxPages::TiffOptions cm;
    cm.fXRes = 80;
    cm.fYRes = 77.2f;
    cm.nResUnit = RESUNIT_CENTIMETER;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cm.tif"), pages, cm));

    CTiffPageDib reader;
    DIBSection dib;
    // A file without resolution tags is taken as 204 x 98 dots per inch. The same reader then
    // loads the second file, whose own values must replace these.
    ASSERT_EQ(reader.ReadPages(Path("none.tif")), 1);
    ASSERT_EQ(reader.LoadPage(dib, 0), 1);
    EXPECT_EQ(reader.m_nXRes, 204);
    EXPECT_EQ(reader.m_nYRes, 98);
    ASSERT_EQ(reader.ReadPages(Path("cm.tif")), 1);
    ASSERT_EQ(reader.LoadPage(dib, 0), 1);
    EXPECT_EQ(reader.m_nXRes, 203); // 80 x 2.54 + 0.5 = 203.7
    EXPECT_EQ(reader.m_nYRes, 196); // 77.2 x 2.54 + 0.5 = 196.6
}

TEST_F(CTiffPageDibTest, PrintSizeFollowsWidthAndLineResolution)
{
    // Each case gives pixel size, resolution and the expected inches. At 98 lines per inch the
    // length grows with the line count, 1100 lines making 11.5 inches; at 196 both 2286 and 3000
    // lines give 11.5. Pages on their side give the same figures with the axes swapped.
    struct Case
    {
        int32_t w, h, rx, ry;
        double dWidth, dHeight;
    } cases[] = {
        {1728, 1143, 204, 98, 8.4, 1143 * 11.5 / 1100}, // standard: 11.95 inches long
        {1728, 2286, 204, 196, 8.4, 11.5},
        {1728, 3000, 204, 196, 8.4, 11.5},
        {2286, 1728, 196, 204, 11.5, 8.4},               // on its side
        {1143, 1728, 98, 204, 1143 * 11.5 / 1100, 8.4},
    };
    for (const Case& c : cases) {
        CTiffPageDib reader;
        reader.m_nWidth = c.w;
        reader.m_nHeight = c.h;
        reader.m_nXRes = c.rx;
        reader.m_nYRes = c.ry;
        EXPECT_DOUBLE_EQ(reader.GetPrintSize().width(), c.dWidth) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(reader.GetPrintSize().height(), c.dHeight) << c.w << "x" << c.h;
    }
}

TEST_F(CTiffPageDibTest, BmpBytesAndStride)
{
    DIBSection dib;
    dib.Create(1729, 3, 24);
    // Create rounds the width up to a multiple of 4 pixels, 1729 to 1732, so a memory row takes
    // 1732 x 3 = 5196 bytes.
    EXPECT_EQ(dib.m_header.nWidth, 1732);
    EXPECT_EQ(dib.m_nAlignedWidth, 1732);
    EXPECT_EQ(dib.GetRowBytes(), 5196);
    ASSERT_NE(dib.GetBits(), nullptr);
    CTiffPageDib writer;
    ASSERT_EQ(writer.WriteBmp(Path("wide.bmp"), dib), 1);
    // File rows use the real width: 1729 x 3 = 5187 bytes, padded to 5188. The 54 bytes in front
    // are the 14-byte file header and the 40-byte information header.
    EXPECT_EQ(QFile(Path("wide.bmp")).size(), 54 + 5188 * 3);

    // 2 x 2: memory rows of 12 bytes (aligned width 4), file rows of 8.
    dib.Create(2, 2, 24);
    // The 0xEE bytes mark what lies beyond the two real pixels of each row, so the file shows
    // exactly which memory bytes were written.
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                            7, 8, 9, 10, 11, 12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::copy(std::begin(rows), std::end(rows), dib.GetBits());
    ASSERT_EQ(writer.WriteBmp(Path("small.bmp"), dib), 1);
    QFile file(Path("small.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fields are little-endian: 0x46 is the total of 70 bytes, 0x36 the pixel offset 54, 0x10
    // the 16 image bytes. The width is 2, not the aligned 4, and each row's two padding bytes are
    // copied from memory, hence eeee.
    EXPECT_EQ(file.readAll().toHex(), QByteArray("424d"
                                                 "46000000" "00000000" "36000000"
                                                 "28000000" "02000000" "02000000" "0100" "1800" "00000000" "10000000"
                                                 "00000000" "00000000" "00000000" "00000000"
                                                 "010203040506" "eeee"
                                                 "0708090a0b0c" "eeee"));

    // A section with no bitmap and one that is not 24-bit are both refused, and neither attempt
    // may leave a file behind.
    DIBSection empty;
    EXPECT_EQ(writer.WriteBmp(Path("empty.bmp"), empty), 0);
    DIBSection grey;
    grey.Create(4, 4, 8);
    EXPECT_EQ(writer.WriteBmp(Path("grey.bmp"), grey), 0);
    EXPECT_FALSE(QFile::exists(Path("empty.bmp")));
    EXPECT_FALSE(QFile::exists(Path("grey.bmp")));
}

} // namespace
