#include "CxImage.h"
#include "FaxPageStamp.h"
#include "FaxPages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

constexpr double kStandardFactor = 1143 * 297.0 / 1100 / 210; // 2539 square lines for 1143 stored
constexpr double kA4Factor = 297.0 / 210;
constexpr uint32_t kWhite = 0xFFFFFF;

bool IsRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}

// The compressed data of each page as the file stores it, strip after strip, read with libtiff.
std::vector<QByteArray> StoredPages(const QString& path)
{
    std::vector<QByteArray> pages;
    TIFF* pTiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!pTiff)
        return pages;
    do {
        QByteArray page;
        for (uint32_t i = 0; i < TIFFNumberOfStrips(pTiff); ++i) {
            QByteArray strip(static_cast<int>(TIFFGetStrileByteCount(pTiff, i)), '\0');
            if (TIFFReadRawStrip(pTiff, i, strip.data(), strip.size()) != strip.size())
                return {};
            page += strip;
        }
        pages.push_back(page);
    } while (TIFFReadDirectory(pTiff));
    TIFFClose(pTiff);
    return pages;
}

class FaxPageStampTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            m_pages.push_back(FaxPages::MakePage(1728, 1143, i + 1));
        FaxPages::TiffOptions standard;
        standard.fYRes = 98;
        ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), m_pages, standard));
        // A 60 x 30 seal: white with a red block over its left 10 columns.
        QImage seal(60, 30, QImage::Format_RGB32);
        seal.fill(Qt::white);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 10; ++x)
                seal.setPixel(x, y, qRgb(255, 0, 0));
        CxImage picture;
        picture.SetImage(seal, 96, 96);
        ASSERT_TRUE(picture.Save(Path("seal.png"), IMAGE_FORMAT_PNG));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QByteArray Bytes(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Stored line of a line of the square-pixel page.
    static int Stored(int y) { return static_cast<int>(y / kStandardFactor / 1728 * 1143); }

    QTemporaryDir m_dir;
    std::vector<QImage> m_pages;
};

TEST_F(FaxPageStampTest, OnePageOrEveryPage)
{
    ASSERT_TRUE(StampImageOnTiff(Path("fax.tif"), Path("seal.png"), 0, 100, 200, kStandardFactor, 1, kWhite));
    auto pages = FaxPages::ReadTiff(Path("fax.tif"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].pixels, FaxPages::ToRgb(m_pages[0]));
    EXPECT_EQ(pages[2].pixels, FaxPages::ToRgb(m_pages[2]));
    EXPECT_TRUE(IsRed(pages[1].pixels.pixel(105, Stored(215))));
    EXPECT_EQ(pages[1].nSamples, 3); // a colour seal makes a colour page

    ASSERT_TRUE(StampImageOnTiff(Path("fax.tif"), Path("seal.png"), 0, 300, 200, kStandardFactor, -1, kWhite));
    pages = FaxPages::ReadTiff(Path("fax.tif"));
    ASSERT_EQ(pages.size(), 3u);
    for (const auto& page : pages)
        EXPECT_TRUE(IsRed(page.pixels.pixel(305, Stored(215))));
}

TEST_F(FaxPageStampTest, PagesNotStampedAreCopiedAsStoredAndAColourPageReadsBack)
{
    // The fixture's pages are stored with their bits in the other order than the library writes,
    // so a page decoded and written again would not come back byte for byte.
    const std::vector<QByteArray> before = StoredPages(Path("fax.tif"));
    ASSERT_EQ(before.size(), 3u);
    ASSERT_TRUE(StampImageOnTiff(Path("fax.tif"), Path("seal.png"), 0, 100, 200, kStandardFactor, 1, kWhite));
    const std::vector<QByteArray> stamped = StoredPages(Path("fax.tif"));
    ASSERT_EQ(stamped.size(), 3u);
    EXPECT_EQ(stamped[0], before[0]);
    EXPECT_NE(stamped[1], before[1]);
    EXPECT_EQ(stamped[2], before[2]);

    // The colour page stays as stored when another page takes a seal.
    ASSERT_TRUE(StampImageOnTiff(Path("fax.tif"), Path("seal.png"), 0, 100, 200, kStandardFactor, 2, kWhite));
    EXPECT_EQ(StoredPages(Path("fax.tif"))[1], stamped[1]);
    const auto pages = FaxPages::ReadTiff(Path("fax.tif"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].pixels, FaxPages::ToRgb(m_pages[0]));
    EXPECT_EQ(pages[1].nCompression, 8); // deflate, as the library writes colour
    // In strips of 50 rows (about 256 KB of 1728 three-byte pixels), not a strip for each row.
    TIFF* pTiff = TIFFOpen(Path("fax.tif").toLocal8Bit().constData(), "r");
    ASSERT_NE(pTiff, nullptr);
    uint32_t nRows = 0;
    EXPECT_TRUE(TIFFSetDirectory(pTiff, 1) && TIFFGetField(pTiff, TIFFTAG_ROWSPERSTRIP, &nRows));
    TIFFClose(pTiff);
    EXPECT_EQ(nRows, 50u);
    EXPECT_TRUE(IsRed(pages[2].pixels.pixel(105, Stored(215))));

    // A colour page read through the library has the pixels libtiff reads.
    CxImage colour;
    colour.SetFrame(1);
    ASSERT_TRUE(colour.Load(Path("fax.tif"), IMAGE_FORMAT_TIF));
    EXPECT_EQ(colour.MakeBitmap().convertToFormat(QImage::Format_RGB32), pages[1].pixels.convertToFormat(QImage::Format_RGB32));
}

TEST_F(FaxPageStampTest, TopEdgeTransparencyAndTurn)
{
    // Page 1's bar lies on stored lines 15 to 18 from column 0 to 863.
    ASSERT_TRUE(StampImageOnTiff(Path("fax.tif"), Path("seal.png"), 0, 100, 25, kStandardFactor, 0, kWhite));
    const QImage page = FaxPages::ReadTiff(Path("fax.tif"))[0].pixels;
    EXPECT_TRUE(IsRed(page.pixel(104, 16)));
    EXPECT_EQ(qRed(page.pixel(140, 16)), 0); // the bar shows through the seal's white

    // At y = 0 the seal touches the page's top edge.
    FaxPages::TiffOptions standard;
    standard.fYRes = 98;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("one.tif"), {m_pages[0]}, standard));
    ASSERT_TRUE(StampImageOnTiff(Path("one.tif"), Path("seal.png"), 0, 600, 0, kStandardFactor, 5, kWhite));
    const auto one = FaxPages::ReadTiff(Path("one.tif"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(IsRed(one[0].pixels.pixel(604, 0)));

    // Turned back by a quarter turn of the page, the red left side of the seal becomes its bottom.
    ASSERT_TRUE(FaxPages::WriteTiff(Path("turn.tif"), {m_pages[2], m_pages[1]}, standard));
    ASSERT_TRUE(StampImageOnTiff(Path("turn.tif"), Path("seal.png"), 90, 1000, 400, kStandardFactor, 0, kWhite));
    const QImage turned = FaxPages::ReadTiff(Path("turn.tif"))[0].pixels;
    EXPECT_TRUE(IsRed(turned.pixel(1015, Stored(455))));
    EXPECT_FALSE(IsRed(turned.pixel(1015, Stored(410))));
}

TEST_F(FaxPageStampTest, OverlayMergesIntoListedPagesAndKeepsThemBilevel)
{
    const std::vector<QImage> finePages{FaxPages::MakePage(1728, 2286, 4), FaxPages::MakePage(1728, 2286, 5),
                                        FaxPages::MakePage(1728, 2286, 6)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fine.tif"), finePages));
    const auto before = FaxPages::ReadTiff(Path("fine.tif"));
    // A footer page 1728 pixels wide: a black band over its first 10 lines, white elsewhere.
    QImage overlay(1728, 1000, QImage::Format_Mono);
    overlay.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    overlay.fill(0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 1728; ++x)
            overlay.setPixel(x, y, 1);
    CxImage picture;
    picture.SetImage(overlay, 204, 196);
    ASSERT_TRUE(picture.Save(Path("footer.tif"), IMAGE_FORMAT_TIF));

    ASSERT_TRUE(MergeOverlayOnTiff(Path("fine.tif"), Path("footer.tif"), 0, 0, 0, kA4Factor, {1, 3}, kWhite));
    const auto after = FaxPages::ReadTiff(Path("fine.tif"));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].pixels, before[1].pixels);
    for (size_t i : {size_t(0), size_t(2)}) {
        EXPECT_EQ(after[i].nBits, 1);
        // The band, made as long as an A4 page, covers about 23 stored lines.
        EXPECT_EQ(after[i].pixels.pixel(1500, 5), qRgb(0, 0, 0));
        EXPECT_EQ(after[i].pixels.pixel(1500, 20), qRgb(0, 0, 0));
        EXPECT_EQ(after[i].pixels.pixel(1500, 30), qRgb(255, 255, 255));
        // Scaled to square pixels and back by whole lines, the rest of the page keeps every pixel.
        EXPECT_EQ(after[i].pixels.copy(0, 30, 1728, 2256), before[i].pixels.copy(0, 30, 1728, 2256));
    }
}

TEST_F(FaxPageStampTest, MissingOrDamagedInputsChangeNothing)
{
    const QByteArray fax = Bytes("fax.tif");
    QFile damaged(Path("damaged.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(Bytes("seal.png").left(50));
    damaged.close();
    EXPECT_FALSE(StampImageOnTiff(Path("fax.tif"), Path("missing.png"), 0, 0, 0, kStandardFactor, -1, kWhite));
    EXPECT_FALSE(StampImageOnTiff(Path("fax.tif"), Path("damaged.png"), 0, 0, 0, kStandardFactor, -1, kWhite));
    EXPECT_FALSE(StampImageOnTiff(Path("missing.tif"), Path("seal.png"), 0, 0, 0, kStandardFactor, -1, kWhite));
    EXPECT_FALSE(MergeOverlayOnTiff(Path("fax.tif"), Path("damaged.png"), 0, 0, 0, kStandardFactor, {1}, kWhite));
    EXPECT_FALSE(MergeOverlayOnTiff(Path("seal.png"), Path("seal.png"), 0, 0, 0, kStandardFactor, {1}, kWhite));
    EXPECT_FALSE(StampImageOnTiff(Path("fax.tif"), Path("seal.png"), 0, 0, 0, 0.0, -1, kWhite));
    EXPECT_EQ(Bytes("fax.tif"), fax);
}

} // namespace

// A page whose colours need tags the copy does not carry (here YCbCr with its subsampling) is
// decoded and written again instead of copied, so it reads back with the same colours.
TEST_F(FaxPageStampTest, APageInAnotherColourSpaceIsRewrittenNotCopied)
{
    const QString path = Path("ycbcr.tif");
    TIFF* pOut = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(pOut, nullptr);
    // Page 1: a white bilevel fax page the seal goes on.
    std::vector<uint8_t> white(1728 / 8, 0);
    TIFFSetField(pOut, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(pOut, TIFFTAG_IMAGELENGTH, 100);
    TIFFSetField(pOut, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(pOut, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(pOut, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(pOut, TIFFTAG_ROWSPERSTRIP, 100);
    for (uint32_t y = 0; y < 100; ++y)
        ASSERT_EQ(TIFFWriteScanline(pOut, white.data(), y, 0), 1);
    ASSERT_TRUE(TIFFWriteDirectory(pOut));
    // Page 2: 16 x 16 of one colour stored as Y, Cb, Cr for every pixel (subsampling 1, 1).
    TIFFSetField(pOut, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(pOut, TIFFTAG_IMAGELENGTH, 16);
    TIFFSetField(pOut, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(pOut, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(pOut, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(pOut, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    TIFFSetField(pOut, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(pOut, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(pOut, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> row;
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(), {90, 80, 200});
    for (uint32_t y = 0; y < 16; ++y)
        ASSERT_EQ(TIFFWriteScanline(pOut, row.data(), y, 0), 1);
    TIFFClose(pOut);

    const auto colours = [&path] {
        std::vector<uint32_t> raster(16 * 16);
        TIFF* pIn = TIFFOpen(QFile::encodeName(path).constData(), "r");
        const bool bRead = pIn && TIFFSetDirectory(pIn, 1) && TIFFReadRGBAImage(pIn, 16, 16, raster.data(), 0);
        if (pIn)
            TIFFClose(pIn);
        return bRead ? raster : std::vector<uint32_t>();
    };
    const std::vector<uint32_t> before = colours();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(StampImageOnTiff(path, Path("seal.png"), 0, 100, 10, kA4Factor, 0, kWhite));
    EXPECT_EQ(colours(), before);
}
