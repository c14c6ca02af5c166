/*
 * Runs page keeping, deleting, inserting, appending, joining and PDF export on real TIFF files in
 * a temporary folder and reads the results back. The fixture writes fax.tif, three pages of 1728
 * by 1143 at 98 lines per inch, and keeps the source images for pixel comparison. Success is
 * judged by page order, pixels, compression and resolution; failure by a false return, unchanged
 * inputs and no output file. A separate test covers the arithmetic for square pixels, and the PDF
 * test finds the same sizes again with pdfinfo and pdfimages.
 */
#include "CFaxPageTool.h"
#include "FaxPageGeometry.h"
#include "FaxPages.h"
#include "PdfTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

namespace {

class CFaxPageToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument differs from page to page; the order checks rely on pages that can be
        // told apart.
        for (int i = 0; i < 3; ++i)
            m_pages.push_back(FaxPages::MakePage(1728, 1143, i));
        FaxPages::TiffOptions standard;
        standard.fYRes = 98;
        ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), m_pages, standard));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A file that can't be opened gives an empty array and no test failure of its own.
    QByteArray Bytes(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Pixels of each page of the file, read back with libtiff.
    std::vector<QImage> Read(const QString& name) const
    {
        std::vector<QImage> result;
        for (const auto& page : FaxPages::ReadTiff(Path(name)))
            result.push_back(page.pixels);
        return result;
    }

    // The index counts from 0 while the tool's page numbers count from 1, so page 2 is Rgb(1).
    QImage Rgb(size_t i) const { return FaxPages::ToRgb(m_pages[i]); }

    // Deletes the folder with everything in it when the fixture goes, so each test starts with
    // fresh files.
    QTemporaryDir m_dir;
    std::vector<QImage> m_pages;
};

TEST_F(CFaxPageToolTest, KeepAndDeleteChosenPages)
{
    CFaxPageTool tool;
    // The tool rewrites the file it is given, so each case works on its own copy of fax.tif.
    ASSERT_TRUE(QFile::copy(Path("fax.tif"), Path("keep.tif")));
    ASSERT_TRUE(tool.KeepPages(Path("keep.tif"), {2}));
    const auto kept = Read("keep.tif");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], Rgb(1));

    ASSERT_TRUE(QFile::copy(Path("fax.tif"), Path("delete.tif")));
    ASSERT_TRUE(tool.DeletePages(Path("delete.tif"), {2}));
    const auto left = Read("delete.tif");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], Rgb(0));
    // With page 2 gone, the old third page moves up to second place.
    EXPECT_EQ(left[1], Rgb(2));
    // Fax pages stay fax pages.
    for (const auto& page : FaxPages::ReadTiff(Path("delete.tif"))) {
        // The remaining pages must not be turned into colour, recompressed in another scheme or
        // given a new resolution on the way.
        EXPECT_EQ(page.nBits, 1);
        EXPECT_EQ(page.nCompression, COMPRESSION_CCITTFAX4);
        EXPECT_FLOAT_EQ(page.fYRes, 98);
    }

    // A file without pages is no fax: refused, the file unchanged.
    const QByteArray before = Bytes("fax.tif");
    // Page 7 doesn't exist in a fax of three, so nothing would be kept. The next call reaches the
    // same empty result by deleting all three.
    EXPECT_FALSE(tool.KeepPages(Path("fax.tif"), {7}));
    EXPECT_FALSE(tool.DeletePages(Path("fax.tif"), {1, 2, 3}));
    EXPECT_EQ(Bytes("fax.tif"), before);
}

TEST_F(CFaxPageToolTest, InsertCoverPagesScaledToTheFaxPage)
{
    const std::vector<QImage> cover{FaxPages::MakePage(1000, 700, 7), FaxPages::MakePage(1000, 700, 8)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cover.tif"), cover));
    ASSERT_TRUE(CFaxPageTool().InsertPagesFront(Path("fax.tif"), Path("cover.tif")));
    const auto pages = FaxPages::ReadTiff(Path("fax.tif"));
    ASSERT_EQ(pages.size(), 5u);
    for (size_t i = 0; i < 2; ++i) {
        // The 1000 by 700 covers take on the fax's page size. Their pixels are not compared, since
        // scaling changes them.
        EXPECT_EQ(pages[i].nWidth, 1728u);
        EXPECT_EQ(pages[i].nHeight, 1143u);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pages[2 + i].pixels, Rgb(i));
}

TEST_F(CFaxPageToolTest, AppendWritesBothFilesInOrder)
{
    FaxPages::TiffOptions g3;
    // The second file is given another compression than the first, to show that pages are taken
    // over as they are.
    g3.nCompression = 3;
    const std::vector<QImage> second{FaxPages::MakePage(1728, 2286, 5), FaxPages::MakePage(1728, 2286, 6)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("second.tif"), second, g3));
    ASSERT_TRUE(CFaxPageTool().AppendTiff(Path("out.tif"), Path("fax.tif"), Path("second.tif")));
    const auto pages = FaxPages::ReadTiff(Path("out.tif"));
    ASSERT_EQ(pages.size(), 5u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i].pixels, Rgb(i));
    EXPECT_EQ(pages[3].pixels, FaxPages::ToRgb(second[0]));
    EXPECT_EQ(pages[4].pixels, FaxPages::ToRgb(second[1]));
    EXPECT_EQ(pages[3].nCompression, COMPRESSION_CCITTFAX3);
    // The first file's 98 lines per inch must not spread to the appended pages.
    EXPECT_FLOAT_EQ(pages[4].fYRes, 196);
}

TEST_F(CFaxPageToolTest, JoinWritesEveryFileInOrderInOnePass)
{
    const std::vector<QImage> second{FaxPages::MakePage(1728, 1000, 7)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("second.tif"), second));
    CFaxPageTool tool;
    // The same input may appear twice: 1 + 3 + 1 pages make five, with second.tif at both ends.
    ASSERT_TRUE(tool.JoinTiffs(Path("out.tif"), {Path("second.tif"), Path("fax.tif"), Path("second.tif")}));
    const auto pages = FaxPages::ReadTiff(Path("out.tif"));
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0].pixels, FaxPages::ToRgb(second[0]));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pages[1 + i].pixels, Rgb(i));
    EXPECT_EQ(pages[4].pixels, FaxPages::ToRgb(second[0]));
    // No input, or one that cannot be read: nothing is written.
    EXPECT_FALSE(tool.JoinTiffs(Path("none.tif"), {}));
    // The first input is good and the second is missing, so a tool that wrote as it went would
    // leave a partial none.tif.
    EXPECT_FALSE(tool.JoinTiffs(Path("none.tif"), {Path("fax.tif"), Path("missing.tif")}));
    EXPECT_FALSE(QFile::exists(Path("none.tif")));
}

TEST_F(CFaxPageToolTest, MissingDamagedAndUnwritableFilesChangeNothing)
{
    CFaxPageTool tool;
    QFile damaged(Path("damaged.tif"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Keeps just the first 3000 bytes, as if a transfer had broken off.
    damaged.write(Bytes("fax.tif").left(3000));
    damaged.close();
    // Both snapshots are taken before the first call, so the comparisons at the end cover the
    // whole series.
    const QByteArray fax = Bytes("fax.tif"), cut = Bytes("damaged.tif");

    EXPECT_FALSE(tool.KeepPages(Path("missing.tif"), {1}));
    EXPECT_FALSE(tool.DeletePages(Path("damaged.tif"), {1}));
    EXPECT_FALSE(tool.InsertPagesFront(Path("fax.tif"), Path("damaged.tif")));
    EXPECT_FALSE(tool.InsertPagesFront(Path("fax.tif"), Path("missing.tif")));
    EXPECT_FALSE(tool.AppendTiff(Path("out.tif"), Path("fax.tif"), Path("damaged.tif")));
    // Here both inputs are good and the output folder is what's missing.
    EXPECT_FALSE(tool.AppendTiff(Path("no/such/folder/out.tif"), Path("fax.tif"), Path("fax.tif")));
    EXPECT_FALSE(tool.SaveAsPdf(Path("out.pdf"), Path("damaged.tif")));
    EXPECT_FALSE(tool.SaveAsPdf(Path("out.pdf"), Path("missing.tif")));
    EXPECT_EQ(Bytes("fax.tif"), fax);
    EXPECT_EQ(Bytes("damaged.tif"), cut);
    EXPECT_FALSE(QFile::exists(Path("out.tif")));
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

// Zeroes the width of one page of a little-endian TIFF in place: the page still counts among the
// file's pages but can no longer be read.
bool BreakPage(const QString& path, int nPage)
{
    // libtiff is used just to find where the page's directory starts; the change itself is made on
    // the raw bytes. nPage counts from 0, as TIFFSetDirectory does.
    TIFF* pTiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!pTiff)
        return false;
    const bool bFound = TIFFSetDirectory(pTiff, static_cast<tdir_t>(nPage)) != 0;
    // Read while the file is still open. bFound is checked after TIFFClose, so the handle is
    // released on either outcome.
    const auto nOffset = static_cast<qint64>(TIFFCurrentDirOffset(pTiff));
    TIFFClose(pTiff);
    QFile file(path);
    if (!bFound || !file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // Low byte first. The casts to uint8_t keep bytes above 127 from becoming negative. The bytes
    // 00 01 give 256, which is TIFFTAG_IMAGEWIDTH.
    auto get16 = [&](qint64 at) { return static_cast<int>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    // "II" marks little-endian order, the one get16 reads. The second test keeps the entry count
    // inside the file.
    if (!bytes.startsWith("II") || nOffset + 2 > bytes.size())
        return false;
    const int nEntries = get16(nOffset);
    for (int i = 0; i < nEntries; ++i) {
        // A directory is a two-byte count followed by 12-byte entries, each with its value in the
        // last four bytes. For a directory at 8, entry 0 starts at 10 and its value at 18.
        const qint64 nEntry = nOffset + 2 + 12 * i;
        if (nEntry + 12 <= bytes.size() && get16(nEntry) == TIFFTAG_IMAGEWIDTH) {
            // Four bytes replace four, so every offset stored in the file stays right.
            bytes.replace(nEntry + 8, 4, QByteArray(4, '\0'));
            // readAll left the position at the end, so without the seek the bytes would be
            // appended as a second copy.
            return file.seek(0) && file.write(bytes) == bytes.size();
        }
    }
    return false;
}

TEST_F(CFaxPageToolTest, AnUnreadablePageFailsTheWholeTool)
{
    // Page 2 of three cannot be read: leaving it out would lose it from the fax for good.
    ASSERT_TRUE(QFile::copy(Path("fax.tif"), Path("broken.tif")));
    // Index 1 is page 2.
    ASSERT_TRUE(BreakPage(Path("broken.tif"), 1));
    ASSERT_TRUE(QFile::copy(Path("broken.tif"), Path("cover.tif")));
    const QByteArray fax = Bytes("fax.tif"), broken = Bytes("broken.tif");

    CFaxPageTool tool;
    // Page 2 isn't among the pages to keep, yet the call must fail: the tool doesn't silently pass
    // over a page it can't read.
    EXPECT_FALSE(tool.KeepPages(Path("broken.tif"), {1, 3}));
    EXPECT_FALSE(tool.DeletePages(Path("broken.tif"), {1}));
    EXPECT_FALSE(tool.InsertPagesFront(Path("broken.tif"), Path("fax.tif")));
    EXPECT_FALSE(tool.InsertPagesFront(Path("fax.tif"), Path("cover.tif")));
    // Tried in both orders, so the broken page is met once after good pages and once before them.
    EXPECT_FALSE(tool.AppendTiff(Path("out.tif"), Path("fax.tif"), Path("broken.tif")));
    EXPECT_FALSE(tool.AppendTiff(Path("out.tif"), Path("broken.tif"), Path("fax.tif")));
    EXPECT_FALSE(tool.SaveAsPdf(Path("out.pdf"), Path("broken.tif")));
    EXPECT_EQ(Bytes("fax.tif"), fax);
    EXPECT_EQ(Bytes("broken.tif"), broken);
    EXPECT_FALSE(QFile::exists(Path("out.tif")));
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));

    // Only that page is lost: the file still holds three pages and the others load.
    for (int32_t nFrame : {0, 1, 2}) {
        // A new image for each frame, so pixels from an earlier load can't make a failed one look
        // good.
        CxImage page;
        page.SetFrame(nFrame);
        EXPECT_EQ(page.Load(Path("broken.tif"), IMAGE_FORMAT_TIF), nFrame != 1) << nFrame;
        // Holds for the failed load too: the frame count is known even when the frame itself can't
        // be read.
        EXPECT_EQ(page.GetNumFrames(), 3);
    }
}

// The expected lengths equal paper length times 1728 / 210, cut to whole pixels: 308.61 mm gives
// 2539.4, so 2539, and 297 mm gives 2443.9, so 2443. Scaling 1143 by 204 / 98 would give 2379
// instead.
TEST(FaxPageGeometryTest, FactorAndSquarePixelSize)
{
    struct Case
    {
        // Size in pixels, then resolution across and down. The side with the lower resolution is
        // stretched and the other kept; with equal resolutions, as in the last case, nothing
        // changes.
        int32_t w, h, rx, ry;
        int32_t nSquareW, nSquareH;
    } cases[] = {
        {1728, 1143, 204, 98, 1728, 2539},  // 1143 x 297 / 1100 = 308.6 mm long
        {1728, 2286, 204, 196, 1728, 2443}, // A4
        {1143, 1728, 98, 204, 2539, 1728},  // on its side
        {1000, 700, 96, 96, 1000, 700},
    };
    for (const Case& c : cases) {
        const QSize square =
            FaxPageGeometry::SquarePixelSize(c.w, c.h, FaxPageGeometry::PageFactor(c.w, c.h, c.rx, c.ry));
        EXPECT_EQ(square, QSize(c.nSquareW, c.nSquareH)) << c.w << "x" << c.h;
    }
}

TEST_F(CFaxPageToolTest, PdfPagesAreAsLargeAsTheirPaper)
{
    FaxPages::TiffOptions fine;
    fine.fYRes = 196;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fine.tif"), {FaxPages::MakePage(1728, 2286, 4)}, fine));
    // Three standard pages and one fine page, so that one document needs two different page
    // lengths.
    ASSERT_TRUE(CFaxPageTool().AppendTiff(Path("mixed.tif"), Path("fax.tif"), Path("fine.tif")));
    // Converted in place, as the save-as of a working copy does.
    ASSERT_TRUE(CFaxPageTool().SaveAsPdf(Path("mixed.tif"), Path("mixed.tif")));

    // The file keeps its .tif name but now holds a PDF, which pdfinfo recognises by content.
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", "4", Path("mixed.tif")});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+4\\n"))) << qPrintable(info);
    // 1728 pixels at 204 dpi are 609.88 points; standard pages 2539 lines long, the fine page 2443.
    for (int nPage : {1, 2, 3})
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+609\\.88\\d* x 896\\.1\\d* pts").arg(nPage))))
            << qPrintable(info);
    // 2443 lines at 204 dpi are 2443 x 72 / 204 = 862.2 points; the 2539 lines above give 896.1.
    EXPECT_TRUE(info.contains(QRegularExpression("Page\\s+4 size:\\s+609\\.88\\d* x 862\\.2\\d* pts"))) << qPrintable(info);

    const QStringList images = RunTool("pdfimages", {"-list", Path("mixed.tif")}).split('\n', Qt::SkipEmptyParts);
    // pdfimages prints two header lines before its table, so four images make six lines and the
    // first is at index 2.
    ASSERT_EQ(images.size(), 6);
    const int heights[] = {2539, 2539, 2539, 2443};
    for (int i = 0; i < 4; ++i) {
        const QStringList f = images[2 + i].split(' ', Qt::SkipEmptyParts);
        // Columns 3 and 4 of the table are width and height; 12 and 13 are the resolution across
        // and down.
        EXPECT_EQ(f[3].toInt(), 1728);
        EXPECT_EQ(f[4].toInt(), heights[i]);
        EXPECT_NEAR(f[12].toDouble(), 204, 0.51); // square pixels at the fax's resolution across
        EXPECT_NEAR(f[13].toDouble(), 204, 0.51);
    }
}

} // namespace
