#include "CxImage.h"
#include "FaxPages.h"
#include "FileSizeLimit.h"
#include "TiffHandle.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <tiffio.h>

namespace {

class CxImageTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

struct FaxCase
{
    const char* pszName;
    uint16_t nCompression;
    float fYRes;
    int nHeight;
    int nPages;
};

class CxImageFaxTest : public CxImageTest, public ::testing::WithParamInterface<FaxCase>
{
};

TEST_P(CxImageFaxTest, ReadsEveryPageWithItsSizeResolutionAndPixels)
{
    const FaxCase c = GetParam();
    std::vector<QImage> pages;
    for (int i = 0; i < c.nPages; ++i)
        pages.push_back(FaxPages::MakePage(1728, c.nHeight, i));
    FaxPages::TiffOptions options;
    options.nCompression = c.nCompression;
    options.fYRes = c.fYRes;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), pages, options));

    for (int i = 0; i < c.nPages; ++i) {
        CxImage image(IMAGE_FORMAT_ANY);
        image.SetFrame(i);
        ASSERT_TRUE(image.Load(Path("fax.tif"), i == 0 ? IMAGE_FORMAT_ANY : IMAGE_FORMAT_TIF)) << qPrintable(image.GetLastError());
        EXPECT_EQ(image.GetNumFrames(), c.nPages);
        EXPECT_EQ(image.GetWidth(), 1728u);
        EXPECT_EQ(image.GetHeight(), static_cast<uint32_t>(c.nHeight));
        EXPECT_EQ(image.GetXDPI(), 204);
        EXPECT_EQ(image.GetYDPI(), static_cast<int>(c.fYRes));
        EXPECT_EQ(image.GetImage().format(), QImage::Format_Mono);
        EXPECT_EQ(image.MakeBitmap(), FaxPages::ToRgb(pages[static_cast<size_t>(i)])) << "page " << i;
    }
    // All pages at once, in their order.
    std::vector<std::unique_ptr<CxImage>> all;
    ASSERT_TRUE(CxImage::LoadFrames(Path("fax.tif"), IMAGE_FORMAT_TIF, all));
    ASSERT_EQ(all.size(), static_cast<size_t>(c.nPages));
    for (int i = 0; i < c.nPages; ++i) {
        EXPECT_EQ(all[static_cast<size_t>(i)]->GetYDPI(), static_cast<int>(c.fYRes));
        EXPECT_EQ(all[static_cast<size_t>(i)]->MakeBitmap(), FaxPages::ToRgb(pages[static_cast<size_t>(i)])) << "page " << i;
    }

    // Written back, a fax page stays a bilevel page in the scheme it was read with.
    CxImage first;
    ASSERT_TRUE(first.Load(Path("fax.tif")));
    ASSERT_TRUE(first.Save(Path("again.tif"), IMAGE_FORMAT_TIF));
    const auto info = FaxPages::ReadTiff(Path("again.tif"));
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].nBits, 1);
    EXPECT_EQ(info[0].nCompression, c.nCompression == 3 ? COMPRESSION_CCITTFAX3 : COMPRESSION_CCITTFAX4);
    EXPECT_FLOAT_EQ(info[0].fYRes, c.fYRes);
    EXPECT_EQ(info[0].pixels, FaxPages::ToRgb(pages[0]));
}

INSTANTIATE_TEST_SUITE_P(Faxes, CxImageFaxTest,
                         ::testing::Values(FaxCase{"G4Fine1", 4, 196, 2292, 1}, FaxCase{"G4Standard3", 4, 98, 1143, 3},
                                           FaxCase{"G3Fine2", 3, 196, 2292, 2}, FaxCase{"G3Standard1", 3, 98, 1143, 1}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(CxImageTest, ResolutionDefaultsAndCentimetres)
{
    const std::vector<QImage> pages{FaxPages::MakePage(64, 32, 1)};
    FaxPages::TiffOptions none;
    none.bResolution = false;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("none.tif"), pages, none));
    FaxPages::TiffOptions cm;
    cm.fXRes = 80;
    cm.fYRes = 38.5f;
    cm.nResUnit = RESUNIT_CENTIMETER;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cm.tif"), pages, cm));

    CxImage image;
    ASSERT_TRUE(image.Load(Path("none.tif")));
    EXPECT_EQ(image.GetXDPI(), 204);
    EXPECT_EQ(image.GetYDPI(), 98);
    ASSERT_TRUE(image.Load(Path("cm.tif")));
    EXPECT_EQ(image.GetXDPI(), 203); // 80 x 2.54 + 0.5 = 203.7
    EXPECT_EQ(image.GetYDPI(), 98);  // 38.5 x 2.54 + 0.5 = 98.29
}

TEST_F(CxImageTest, EncodeFWritesPagesInArrayOrder)
{
    std::vector<CxImage> images(3);
    std::vector<QImage> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(FaxPages::MakePage(200, 100 + i * 10, i));
        images[static_cast<size_t>(i)].SetImage(pages.back(), 204, 98);
    }
    // A colour page among fax pages keeps its colour.
    QImage colour(50, 40, QImage::Format_RGB32);
    colour.fill(qRgb(200, 10, 30));
    images[1].SetImage(colour, 100, 100);
    CxImage* order[] = {&images[2], &images[1], &images[0]};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(CxImage().EncodeF(buffer, order, 3, IMAGE_FORMAT_TIF));
    QFile file(Path("order.tif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buffer.data());
    file.close();

    const auto info = FaxPages::ReadTiff(Path("order.tif"));
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].pixels, FaxPages::ToRgb(pages[2]));
    EXPECT_EQ(info[0].nCompression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(info[1].pixels, colour);
    EXPECT_EQ(info[1].nSamples, 3);
    EXPECT_EQ(info[2].pixels, FaxPages::ToRgb(pages[0]));
    EXPECT_FALSE(CxImage::EncodeF(buffer, order, 3, IMAGE_FORMAT_PNG));
}

TEST_F(CxImageTest, ColourWithAlphaReadsBackFromTiffWeighedByAlpha)
{
    QImage argb(9, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            argb.setPixel(x, y, qRgba(250, x * 30, 7, y * 85));
    CxImage image;
    image.SetImage(argb, 96, 96);
    ASSERT_TRUE(image.Save(Path("alpha.tif"), IMAGE_FORMAT_TIF));
    CxImage back;
    ASSERT_TRUE(back.Load(Path("alpha.tif")));
    EXPECT_EQ(back.GetImage().format(), QImage::Format_ARGB32);
    EXPECT_EQ(back.GetImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              argb.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(back.GetImage().pixel(3, 3), qRgba(250, 90, 7, 255));
}

TEST_F(CxImageTest, PngRoundTripKeepsEveryFormAndResolution)
{
    QImage grey(33, 17, QImage::Format_Grayscale8);
    QImage rgb(33, 17, QImage::Format_RGB32);
    QImage argb(33, 17, QImage::Format_ARGB32);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) {
            grey.setPixel(x, y, qRgb(x * 7, x * 7, x * 7));
            rgb.setPixel(x, y, qRgb(x * 7, y * 15, 99));
            argb.setPixel(x, y, qRgba(x * 7, y * 15, 99, (x * 31) % 256));
        }
    const QImage forms[] = {FaxPages::MakePage(33, 17, 3), grey, rgb, argb};
    for (const QImage& form : forms) {
        CxImage image;
        image.SetImage(form, 300, 150);
        ASSERT_TRUE(image.Save(Path("p.png"), IMAGE_FORMAT_PNG));
        CxImage back;
        ASSERT_TRUE(back.Load(Path("p.png"), IMAGE_FORMAT_PNG)) << qPrintable(back.GetLastError());
        EXPECT_EQ(back.GetImage().format(), image.GetImage().format());
        EXPECT_EQ(back.GetImage(), image.GetImage());
        EXPECT_EQ(back.GetXDPI(), 300);
        EXPECT_EQ(back.GetYDPI(), 150);
        EXPECT_EQ(back.GetNumFrames(), 1);
    }
}

TEST_F(CxImageTest, ResampleKeepsFaxPagesBilevel)
{
    const QImage page = FaxPages::MakePage(1728, 1143, 2);
    for (int32_t nMode : {1, 0}) {
        CxImage image;
        image.SetImage(page, 204, 98);
        ASSERT_TRUE(image.Resample(1728, 2539, nMode));
        EXPECT_EQ(image.GetWidth(), 1728u);
        EXPECT_EQ(image.GetHeight(), 2539u);
        EXPECT_EQ(image.GetImage().format(), QImage::Format_Mono);
        ASSERT_TRUE(image.Resample(1728, 1143, nMode));
        EXPECT_EQ(image.GetImage().format(), QImage::Format_Mono);
        if (nMode == 1) {
            // The fast mode takes whole lines: up and back down gives the page as it was.
            EXPECT_EQ(image.GetImage(), page);
        } else {
            // Interpolated and cut at the middle grey, the solid bar (lines 20 to 23) stays.
            const QImage back = image.MakeBitmap();
            EXPECT_EQ(back.pixel(100, 21), qRgb(0, 0, 0));
            EXPECT_EQ(back.pixel(1700, 5), qRgb(255, 255, 255));
        }
    }
    CxImage image;
    image.SetImage(page, 204, 98);
    EXPECT_FALSE(image.Resample(0, 10, 1));
    EXPECT_FALSE(CxImage().Resample(10, 10, 1));
}

// Fax pages as read from their files, each with the size it takes in square pixels: fine and
// standard lines grow in height, a page on its side in width, and a page longer than its square
// size shrinks.
TEST_F(CxImageTest, MixFromScaledEqualsScalingTheWholePageUpAndBack)
{
    struct PageCase
    {
        int nWidth, nHeight;
        float fYRes;
        int nSquareWidth, nSquareHeight;
    };
    const PageCase pageCases[] = {
        {1728, 2286, 196, 1728, 2443}, {1728, 1143, 98, 1728, 2539}, {1728, 2292, 196, 1728, 2443},
        {1728, 2600, 196, 1728, 2443}, {2286, 1728, 196, 2443, 1728}, {1728, 1143, 98, 1728, 1143},
    };
    // A colour seal (white around it left out), and a bilevel overlay that keeps the page bilevel.
    QImage seal(240, 240, QImage::Format_RGB32);
    seal.fill(qRgb(255, 255, 255));
    for (int i = 20; i < 220; ++i) {
        seal.setPixel(i, i, qRgb(220, 0, 0));
        seal.setPixel(i, 239 - i, qRgb(200, 10, 10));
        seal.setPixel(i, 20, qRgb(255, 0, 0));
        seal.setPixel(i, 21, qRgb(255, 0, 0));
    }
    QImage overlay = FaxPages::MakePage(1728, 300, 7);
    std::vector<CxImage> pictures(2);
    pictures[0].SetImage(seal, 96, 96);
    pictures[1].SetImage(overlay, 204, 196);
    for (CxImage& picture : pictures) {
        picture.SetTransIndex(0);
        picture.SetTransColor(qRgb(255, 255, 255));
    }
    // Top-left corners in the square page: inside, over the top edge, over the bottom and the
    // left edge, over the right edge, and wholly below the page.
    const QPoint corners[] = {{700, 900}, {100, -50}, {-60, 2400}, {1600, 1000}, {10, 5000}};
    for (const PageCase& c : pageCases) {
        FaxPages::TiffOptions options;
        options.fYRes = c.fYRes;
        ASSERT_TRUE(FaxPages::WriteTiff(Path("page.tif"), {FaxPages::MakePage(c.nWidth, c.nHeight, 3)}, options));
        CxImage stored;
        ASSERT_TRUE(stored.Load(Path("page.tif"), IMAGE_FORMAT_TIF));
        for (const CxImage& picture : pictures) {
            for (const QPoint& at : corners) {
                const int32_t y = c.nSquareHeight - at.y() - static_cast<int32_t>(picture.GetHeight());
                CxImage whole(stored), band(stored);
                ASSERT_TRUE(whole.Resample(c.nSquareWidth, c.nSquareHeight, 1) && whole.MixFrom(picture, at.x(), y) &&
                            whole.Resample(c.nWidth, c.nHeight, 1));
                ASSERT_TRUE(band.MixFromScaled(picture, at.x(), y, c.nSquareWidth, c.nSquareHeight));
                const QString where = QStringLiteral("%1 x %2 to %3 x %4, picture %5 wide at (%6, %7)")
                                          .arg(c.nWidth).arg(c.nHeight).arg(c.nSquareWidth).arg(c.nSquareHeight)
                                          .arg(picture.GetWidth()).arg(at.x()).arg(at.y());
                ASSERT_EQ(band.GetImage().format(), whole.GetImage().format()) << qPrintable(where);
                EXPECT_EQ(band.MakeBitmap(), whole.MakeBitmap()) << qPrintable(where);
            }
        }
    }
    // The seal's red rows 20 and 21, 70 and 71 of the square page 50 rows down, come back as row 66
    // (whose centre lies in square row 71), and the page turned colour, as a stamped page is stored.
    CxImage page;
    page.SetImage(FaxPages::MakePage(1728, 2286, 1), 204, 196);
    ASSERT_TRUE(page.MixFromScaled(pictures[0], 100, 2443 - 50 - 240, 1728, 2443));
    EXPECT_EQ(page.GetImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(page.MakeBitmap().pixel(120, 66), qRgb(255, 0, 0));
    EXPECT_FALSE(CxImage().MixFromScaled(pictures[0], 0, 0, 1728, 2443));
}

TEST_F(CxImageTest, QuarterTurnsAreExactAndSwapResolution)
{
    QImage rgb(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    for (const QImage& form : {FaxPages::MakePage(37, 21, 4), rgb}) {
        CxImage image;
        image.SetImage(form, 204, 98);
        const QImage before = image.GetImage();
        ASSERT_TRUE(image.Rotate(90));
        EXPECT_EQ(image.GetWidth(), static_cast<uint32_t>(form.height()));
        EXPECT_EQ(image.GetXDPI(), 98);
        EXPECT_EQ(image.GetYDPI(), 204);
        // Clockwise: the old bottom-left pixel is now the top-left one.
        EXPECT_EQ(image.MakeBitmap().pixel(0, 0), before.convertToFormat(QImage::Format_RGB32).pixel(0, form.height() - 1));
        ASSERT_TRUE(image.Rotate(-90));
        EXPECT_EQ(image.GetImage(), before);
        ASSERT_TRUE(image.Rotate(180));
        ASSERT_TRUE(image.Rotate(540));
        EXPECT_EQ(image.GetImage(), before);
    }
}

TEST_F(CxImageTest, OddAngleGrowsTheImageWithTransparentCorners)
{
    QImage seal(100, 50, QImage::Format_RGB32);
    seal.fill(qRgb(255, 0, 0));
    CxImage image;
    image.SetImage(seal, 96, 96);
    ASSERT_TRUE(image.Rotate(30));
    EXPECT_GT(image.GetWidth(), 100u);
    EXPECT_GT(image.GetHeight(), 50u);
    EXPECT_EQ(qAlpha(image.GetImage().pixel(0, 0)), 0);
    EXPECT_EQ(image.GetImage().pixel(static_cast<int>(image.GetWidth() / 2), static_cast<int>(image.GetHeight() / 2)),
              qRgba(255, 0, 0, 255));
}

TEST_F(CxImageTest, MixFromPlacesFromTheBottomAndLeavesTheTransparentColourOut)
{
    QImage page(100, 80, QImage::Format_RGB32);
    page.fill(qRgb(0, 0, 255));
    QImage seal(10, 6, QImage::Format_RGB32);
    seal.fill(qRgb(255, 255, 255));
    seal.setPixel(0, 0, qRgb(255, 0, 0)); // top-left red, rest white
    CxImage target;
    target.SetImage(page, 96, 96);
    CxImage picture;
    picture.SetImage(seal, 96, 96);
    picture.SetTransIndex(0);
    picture.SetTransColor(qRgb(255, 255, 255));
    // Top edge 20 pixels below the page's top: y = 80 - 20 - 6.
    ASSERT_TRUE(target.MixFrom(picture, 30, 54));
    const QImage out = target.MakeBitmap();
    EXPECT_EQ(out.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(31, 21), qRgb(0, 0, 255)); // white of the seal left out

    // Without transparency every pixel is drawn; the part outside the page is cut off.
    CxImage opaque;
    opaque.SetImage(seal, 96, 96);
    ASSERT_TRUE(target.MixFrom(opaque, 95, -3));
    const QImage cut = target.MakeBitmap();
    EXPECT_EQ(cut.pixel(95, 77), qRgb(255, 0, 0));
    EXPECT_EQ(cut.pixel(99, 79), qRgb(255, 255, 255));
}

TEST_F(CxImageTest, BilevelPictureKeepsAFaxPageBilevelAndColourTurnsItColour)
{
    CxImage page;
    page.SetImage(FaxPages::MakePage(64, 64, 0), 204, 196);
    QImage overlay(8, 8, QImage::Format_Mono);
    overlay.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    overlay.fill(0);
    overlay.setPixel(7, 7, 1);
    CxImage picture;
    picture.SetImage(overlay, 204, 196);
    picture.SetTransIndex(0);
    picture.SetTransColor(qRgb(255, 255, 255));
    ASSERT_TRUE(page.MixFrom(picture, 0, 0));
    EXPECT_EQ(page.GetImage().format(), QImage::Format_Mono);
    EXPECT_EQ(page.GetImage().pixelIndex(7, 63), 1);

    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    CxImage seal;
    seal.SetImage(red, 96, 96);
    ASSERT_TRUE(page.MixFrom(seal, 60, 60));
    EXPECT_EQ(page.GetImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(page.MakeBitmap().pixel(61, 1), qRgb(255, 0, 0));
}

TEST_F(CxImageTest, DamagedAndMismatchedFilesGiveAnError)
{
    const std::vector<QImage> pages{FaxPages::MakePage(300, 200, 1), FaxPages::MakePage(300, 200, 2)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("ok.tif"), pages));
    QFile ok(Path("ok.tif"));
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    const QByteArray tiff = ok.readAll();
    CxImage png;
    png.SetImage(pages[0], 96, 96);
    QByteArray pngBytes;
    ASSERT_TRUE(png.Encode(pngBytes, IMAGE_FORMAT_PNG));

    const QByteArray damaged[] = {
        tiff.left(100), tiff.left(8), QByteArray("II*\0\xff\xff\xff\x7f", 8), pngBytes.left(pngBytes.size() - 20),
        pngBytes.left(40), QByteArray("BM\x10\0\0\0", 6), QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10), QByteArray("hello"),
        QByteArray()};
    for (const QByteArray& bytes : damaged) {
        CxImage image;
        EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
        EXPECT_FALSE(image.IsValid());
        EXPECT_FALSE(image.GetLastError().isEmpty());
    }

    CxImage image;
    EXPECT_FALSE(image.Load(Path("missing.tif")));
    EXPECT_FALSE(image.GetLastError().isEmpty());
    image.SetFrame(2);
    EXPECT_FALSE(image.Load(Path("ok.tif")));
    EXPECT_EQ(image.GetNumFrames(), 2);
    image.SetFrame(0);
    EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t*>(pngBytes.constData()), static_cast<size_t>(pngBytes.size()),
                              IMAGE_FORMAT_TIF));
    EXPECT_FALSE(image.Save(Path("no/such/folder/x.tif"), IMAGE_FORMAT_TIF));
}

// An image small enough to stay in the writer's buffer, refused by the disk at the last flush: the
// save fails with the system's reason and the older file under the name stays whole.
TEST_F(CxImageTest, ASaveTheDiskRefusesLeavesTheOlderFileWhole)
{
    CxImage image;
    image.SetImage(FaxPages::MakePage(64, 48, 3), 204, 196);
    for (const auto& [type, name] : {std::pair{IMAGE_FORMAT_TIF, "older.tif"}, std::pair{IMAGE_FORMAT_PNG, "older.png"},
                                     std::pair{IMAGE_FORMAT_BMP, "older.bmp"}}) {
        const QByteArray older(40, 'o');
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(older), older.size());
        file.close();
        bool saved = true;
        {
            FileSizeLimit limit(30);
            ASSERT_TRUE(limit.Active());
            saved = image.Save(Path(name), type);
        }
        EXPECT_FALSE(saved) << name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), older) << name;
        file.close();
        EXPECT_EQ(image.GetLastError(), QString::fromLocal8Bit(std::strerror(EFBIG))) << name;
    }
}

} // namespace

TEST_F(CxImageTest, PixelsAreAddressedFromTheBottomRowInBlueGreenRedOrder)
{
    CxImage image;
    ASSERT_TRUE(image.Create(4, 3));
    image.Clear(200);
    EXPECT_EQ(image.GetPixelColor(0, 0), 0xC8C8C8u);
    // Row 0 is the bottom line; 0x00BBGGRR 0x0000FF is red.
    image.SetPixelColor(1, 0, 0x0000FF);
    EXPECT_EQ(image.MakeBitmap().pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.GetPixelColor(1, 0), 0x0000FFu);
    // Points off the image read 0 and write nothing.
    image.SetPixelColor(4, 0, 0);
    image.SetPixelColor(0, -1, 0);
    EXPECT_EQ(image.GetPixelColor(-1, 0), 0u);
    EXPECT_EQ(image.GetPixelColor(0, 3), 0u);

    // A fax page stays bilevel under black and white, and turns colour under another colour.
    CxImage page;
    page.SetImage(FaxPages::MakePage(16, 16, 0), 204, 196);
    page.SetPixelColor(0, 15, 0);
    EXPECT_EQ(page.GetImage().format(), QImage::Format_Mono);
    EXPECT_EQ(page.GetImage().pixelIndex(0, 0), 1);
    EXPECT_EQ(page.GetPixelColor(0, 15), 0u);
    page.SetPixelColor(0, 15, 0xFFFFFF);
    EXPECT_EQ(page.GetPixelColor(0, 15), 0xFFFFFFu);
    page.SetPixelColor(1, 15, 0xFF0000);
    EXPECT_EQ(page.GetImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(page.MakeBitmap().pixel(1, 0), qRgb(0, 0, 255));
}

TEST_F(CxImageTest, CropTakesATopDownRectangleClippedToTheImage)
{
    QImage source(10, 10, QImage::Format_RGB32);
    source.fill(Qt::white);
    source.setPixel(3, 2, qRgb(0, 0, 0));
    CxImage image;
    image.SetImage(source, 96, 96);
    ASSERT_TRUE(image.Crop(3, 2, 6, 4));
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.MakeBitmap().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(image.Crop(-5, -5, 2, 1)); // only the part on the image stays
    EXPECT_EQ(image.GetWidth(), 2u);
    EXPECT_EQ(image.GetHeight(), 1u);
    EXPECT_FALSE(image.Crop(5, 5, 9, 9));
}

TEST_F(CxImageTest, DrawStringPutsTheLastLineBottomOnTheGivenRow)
{
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    CxImage image;
    image.SetImage(white, 96, 96);
    image.DrawString(10, 60, QStringLiteral("HH"), 0x0000FF, QStringLiteral("DejaVu Sans"), 30, 700, false, false);
    const QImage out = image.MakeBitmap();
    int top = -1, bottom = -1;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) != qRgb(255, 255, 255)) {
                top = top < 0 ? y : top;
                bottom = y;
                EXPECT_GT(qRed(out.pixel(x, y)), qBlue(out.pixel(x, y)));
            }
    ASSERT_GE(top, 0);
    EXPECT_GE(top, 30);
    EXPECT_LT(bottom, 60);

    // A fax page keeps its form under black text.
    CxImage page;
    page.SetImage(FaxPages::MakePage(200, 100, 0), 204, 196);
    page.DrawString(0, 100, QStringLiteral("x"), 0, QStringLiteral("DejaVu Sans"), 20, 400, false, false);
    EXPECT_EQ(page.GetImage().format(), QImage::Format_Mono);
}

// A colour picture with a few distinct pixels.
QImage ColourPicture(int nWidth, int nHeight)
{
    QImage picture(nWidth, nHeight, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    for (int x = 0; x < nWidth; ++x)
        picture.setPixel(x, x % nHeight, qRgb(200, 30, 40));
    picture.setPixel(0, nHeight - 1, qRgb(10, 20, 250));
    return picture;
}

struct BackCase
{
    const char* pszName;
    int nWidth, nHeight;       // the page as read
    int nUpWidth, nUpHeight;   // in square pixels
};

// Every pixel of the square page stands for the pixel of the page it was made from: one pixel
// drawn on any row or column of it in the colour that pixel does not have, black on white or
// white on black, turns it in the page scaled back, and a page not drawn on comes back as it was.
TEST_F(CxImageTest, ResampleBackKeepsWhatWasDrawnInEitherColourAndTheUntouchedPage)
{
    for (const BackCase& c : {BackCase{"standard", 1728, 1143, 1728, 2539}, BackCase{"fine", 1728, 1143, 1728, 1269},
                              BackCase{"standard on its side", 1143, 1728, 2539, 1728},
                              BackCase{"narrow", 13, 7, 31, 16}}) {
        SCOPED_TRACE(c.pszName);
        const QImage page = FaxPages::MakePage(c.nWidth, c.nHeight, 3);
        CxImage original;
        original.SetImage(page, 204, 98);
        CxImage image = original;
        ASSERT_TRUE(image.Resample(c.nUpWidth, c.nUpHeight, 1));
        CxImage untouched = image;
        ASSERT_TRUE(untouched.ResampleBack(original));
        EXPECT_EQ(untouched.GetImage(), page);
        // A dot on every row, at a column that walks across the page.
        QImage expected = page;
        int white = 0;
        for (int y = 0; y < c.nUpHeight; ++y) {
            const int x = (y * 7) % c.nUpWidth;
            const int sx = int((x + 0.5) * c.nWidth / c.nUpWidth), sy = int((y + 0.5) * c.nHeight / c.nUpHeight);
            const bool onBlack = page.pixelIndex(sx, sy) == 1;
            white += onBlack;
            image.SetPixelColor(x, c.nUpHeight - y - 1, onBlack ? 0xFFFFFF : 0);
            expected.setPixel(sx, sy, onBlack ? 0 : 1);
        }
        EXPECT_GT(white, 0);
        ASSERT_TRUE(image.ResampleBack(original));
        EXPECT_EQ(image.GetImage().format(), QImage::Format_Mono);
        EXPECT_EQ(image.GetImage(), expected);
    }
    // A colour page keeps its drawn pixels by the same rule: a dot off the centre of the pixel it
    // was made from changes that pixel, and the rest comes back as it was.
    CxImage small, colour;
    small.SetImage(ColourPicture(20, 12), 96, 96);
    colour = small;
    ASSERT_TRUE(colour.Resample(40, 30, 1));
    colour.SetPixelColor(1, 0, 0x123456); // page row 29 of 30: from row 11, not its centre row
    ASSERT_TRUE(colour.ResampleBack(small));
    QImage expected = small.GetImage();
    expected.setPixel(0, 11, qRgb(0x56, 0x34, 0x12));
    EXPECT_EQ(colour.GetImage(), expected);
    EXPECT_FALSE(CxImage().ResampleBack(small));
}

TEST_F(CxImageTest, GifPagesRoundTripFrameByFrame)
{
    CxImage first, second;
    first.SetImage(ColourPicture(40, 30), 96, 96);
    second.SetImage(FaxPages::MakePage(64, 48, 2), 204, 196);
    CxImage* pages[] = {&first, &second};
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(CxImage::EncodeF(buffer, pages, 2, IMAGE_FORMAT_GIF));
    const QByteArray bytes = buffer.data();
    ASSERT_TRUE(bytes.startsWith("GIF8"));
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    CxImage read;
    ASSERT_TRUE(read.Decode(data, size_t(bytes.size()), IMAGE_FORMAT_GIF));
    EXPECT_EQ(read.GetNumFrames(), 2);
    EXPECT_EQ(read.GetType(), uint32_t(IMAGE_FORMAT_GIF));
    // The screen is as large as the largest page; each frame lies at its top-left.
    EXPECT_EQ(read.MakeBitmap().pixel(0, 29), qRgb(10, 20, 250));
    EXPECT_EQ(read.MakeBitmap().pixel(3, 3), qRgb(200, 30, 40));
    read.SetFrame(1);
    ASSERT_TRUE(read.Decode(data, size_t(bytes.size()), IMAGE_FORMAT_ANY));
    const QImage expected = FaxPages::ToRgb(FaxPages::MakePage(64, 48, 2));
    EXPECT_EQ(read.MakeBitmap(), expected);
    read.SetFrame(2);
    EXPECT_FALSE(read.Decode(data, size_t(bytes.size()), IMAGE_FORMAT_ANY));
    // A damaged file gives an error, not a picture.
    CxImage damaged;
    EXPECT_FALSE(damaged.Decode(data, 20, IMAGE_FORMAT_ANY));
    EXPECT_FALSE(damaged.GetLastError().isEmpty());
}

TEST_F(CxImageTest, JpegTwoThousandRoundTripsLosslessInBothForms)
{
    struct Case {
        uint32_t type;
        const char* name;
        QImage picture;
    };
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(200);
    grey.setPixel(4, 5, 0);
    const Case cases[] = {{IMAGE_FORMAT_JP2, "colour.jp2", ColourPicture(37, 23)},
                          {IMAGE_FORMAT_JPC, "colour.j2c", ColourPicture(16, 16)},
                          {IMAGE_FORMAT_JP2, "grey.jp2", grey}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        image.SetImage(c.picture, 96, 96);
        ASSERT_TRUE(image.Save(Path(c.name), c.type));
        CxImage read;
        ASSERT_TRUE(read.Load(Path(c.name), IMAGE_FORMAT_JP2)); // either form under either number
        EXPECT_EQ(read.GetType(), c.type);
        EXPECT_EQ(read.MakeBitmap(), c.picture.convertToFormat(QImage::Format_RGB32));
    }
    QFile file(Path("colour.jp2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    CxImage cut;
    EXPECT_FALSE(cut.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size() / 2)));
}

TEST_F(CxImageTest, BmpAndJpegAreWrittenToo)
{
    CxImage image;
    image.SetImage(ColourPicture(20, 10), 96, 96);
    ASSERT_TRUE(image.Save(Path("a.bmp"), IMAGE_FORMAT_BMP));
    ASSERT_TRUE(image.Save(Path("a.jpg"), IMAGE_FORMAT_JPG));
    CxImage bmp, jpg;
    ASSERT_TRUE(bmp.Load(Path("a.bmp"), IMAGE_FORMAT_BMP));
    EXPECT_EQ(bmp.MakeBitmap(), ColourPicture(20, 10));
    ASSERT_TRUE(jpg.Load(Path("a.jpg"), IMAGE_FORMAT_JPG));
    EXPECT_EQ(jpg.GetWidth(), 20u);
}

TEST_F(CxImageTest, CompressedImagesComeBackAsTheyWere)
{
    CxImage fax, colour;
    fax.SetImage(FaxPages::MakePage(1728, 200, 3), 204, 196);
    colour.SetImage(ColourPicture(300, 200), 96, 96);
    for (CxImage* image : {&fax, &colour}) {
        const QImage before = image->GetImage();
        image->Compress();
        EXPECT_TRUE(image->IsCompressed());
        EXPECT_FALSE(image->IsValid());
        ASSERT_TRUE(image->Decompress());
        EXPECT_FALSE(image->IsCompressed());
        EXPECT_EQ(image->GetImage(), before);
        EXPECT_EQ(image->GetImage().format(), before.format());
        EXPECT_TRUE(image->Decompress()); // nothing to do
    }
}

namespace {

QByteArray Encoded(const QImage& picture, uint32_t nType)
{
    CxImage image;
    image.SetImage(picture, 96, 96);
    QByteArray bytes;
    EXPECT_TRUE(image.Encode(bytes, nType));
    return bytes;
}

QByteArray SavedByQt(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return bytes;
}

QByteArray FaxTiff(const QString& path, int nWidth, int nHeight)
{
    EXPECT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(nWidth, nHeight, 1)}));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

// Every reader refuses a picture declaring more than 10,000 dots a side or 40 million in all, with
// its error, before it allocates the pixels; one at the bound still reads.
TEST_F(CxImageTest, ReadersRefuseDeclaredSizesBeyondTheBound)
{
    QImage wide(10001, 1, QImage::Format_Grayscale8);
    wide.fill(255);
    QImage tall(1, 10001, QImage::Format_Grayscale8);
    tall.fill(255);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        // Found by the imaging fuzz target: an 11516 x 11308 screen and a 1024 x 62208 frame in 77
        // bytes took 8 s and 1.4 GB.
        {"fuzzed gif",
         QByteArray::fromHex("4749463849fffc2c2c2c2c2c2c2c2c2c0000000400f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3"
                             "f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f340f3f3f3f3f3f3f3f3f3f3f3f327800000002c2cff")},
        // A 10 x 10 screen holding a frame of 20000 x 1.
        {"gif frame", QByteArray::fromHex("474946383961" "0a000a000000" "00" "2c" "00000000" "204e0100" "80"
                                          "000000ffffff" "02024401" "00" "3b")},
        {"gif screen", Encoded(wide, IMAGE_FORMAT_GIF)},
        {"tiff wide", FaxTiff(Path("wide.tif"), 10001, 2)},
        {"tiff too many dots", FaxTiff(Path("many.tif"), 8000, 5001)},
        {"png", Encoded(wide, IMAGE_FORMAT_PNG)},
        {"jpeg", SavedByQt(tall, "JPG")},
        {"bmp", SavedByQt(wide, "BMP")},
        {"jpeg 2000", Encoded(tall, IMAGE_FORMAT_JP2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        CxImage image;
        EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t*>(c.bytes.constData()), size_t(c.bytes.size())));
        EXPECT_FALSE(image.IsValid());
        EXPECT_TRUE(image.GetLastError().contains(QLatin1String("size refused"))) << image.GetLastError().toStdString();
    }

    const QByteArray atBound = FaxTiff(Path("bound.tif"), 10000, 4000);
    CxImage page;
    ASSERT_TRUE(page.Decode(reinterpret_cast<const uint8_t*>(atBound.constData()), size_t(atBound.size())));
    EXPECT_EQ(page.GetWidth(), 10000u);
    EXPECT_EQ(page.GetHeight(), 4000u);
}

// Qt's BMP reader takes a file cut inside its pixels for whole and leaves the rows it could not
// read holding what the memory held before, so that one file read twice gave two pictures. A cut
// file is refused and says so; a whole one reads.
TEST_F(CxImageTest, ABmpCutInsideItsPixelsIsRefused)
{
    QImage colour(24, 80, QImage::Format_RGB32);
    colour.fill(qRgb(200, 30, 90));
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(77);
    QImage mono(70, 20, QImage::Format_Mono);
    mono.fill(1);
    struct Case {
        const char* name;
        QByteArray whole;
        int nWidth;
        int nHeight;
    };
    const Case cases[] = {{"colour", SavedByQt(colour, "BMP"), 24, 80},
                          {"palette", SavedByQt(grey, "BMP"), 40, 30},
                          {"bilevel", SavedByQt(mono, "BMP"), 70, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        ASSERT_TRUE(image.Decode(reinterpret_cast<const uint8_t*>(c.whole.constData()), size_t(c.whole.size()), IMAGE_FORMAT_BMP))
            << image.GetLastError().toStdString();
        EXPECT_EQ(int(image.GetWidth()), c.nWidth);
        EXPECT_EQ(int(image.GetHeight()), c.nHeight);
        for (const qsizetype nCut : {c.whole.size() - 1, c.whole.size() / 2}) {
            CxImage cut;
            EXPECT_FALSE(cut.Decode(reinterpret_cast<const uint8_t*>(c.whole.constData()), size_t(nCut), IMAGE_FORMAT_BMP));
            EXPECT_FALSE(cut.IsValid());
            EXPECT_TRUE(cut.GetLastError().contains(QLatin1String("cut short"))) << cut.GetLastError().toStdString();
        }
    }
    // Found by the editor's page reader fuzz target: 24 x 80 in 24 bits, 221 bytes.
    const QByteArray fuzzed = QByteArray::fromHex("424d0a0500ffba0000008a0000007c000000180000005000000001001800000000008204000000000000000000ffffff"
                             "9d9d9d9d9d9d9d9d00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                             "0000000000000000009d9d9d9d9d9d9d9d9d9d9d9d9d9d3b9d9d9d9d9d9d9d9d9d9ddd9d9d9d9d9d9d9d9d9d9d9d9d9d"
                             "9d9d9d9d9d9d9d9d9d9d9d9d9d9d9d9d9d9d9d7f9d9d9d9d9d9d9d9d9d9d9d9d9d9dff00ffba0000008a0000007c0000"
                             "0018000000100000ffffff9d9d9d9d9d9d9d9d9d9d9d9d9d9d9d9dffff");
    CxImage image;
    EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t*>(fuzzed.constData()), size_t(fuzzed.size())));
    EXPECT_TRUE(image.GetLastError().contains(QLatin1String("cut short"))) << image.GetLastError().toStdString();
}

// An interlaced GIF stores its rows in four passes (every 8th from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1); they come back in their places. Written by an image program: 2 x 9,
// rows 0, 3, 5 and 6 black.
TEST_F(CxImageTest, InterlacedGifRowsComeBackInTheirPlaces)
{
    const QByteArray gif = QByteArray::fromHex(
        "47494638396102000900f00100000000ffffff21f904000000000021ff0b496d6167654d616769636b0e67616d6d613d302e"
        "343534353435002c0000000002000900400206048269681b05003b");
    CxImage image;
    ASSERT_TRUE(image.Decode(reinterpret_cast<const uint8_t*>(gif.constData()), size_t(gif.size())));
    const QImage pixels = image.MakeBitmap();
    ASSERT_EQ(pixels.size(), QSize(2, 9));
    for (int y = 0; y < 9; ++y) {
        const bool black = y == 0 || y == 3 || y == 5 || y == 6;
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pixels.pixel(x, y), black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }

    // The graphic control block before a frame names its transparent colour: 2 x 1, red and transparent.
    const QByteArray transparent = QByteArray::fromHex(
        "47494638396102000100f00000ff000000000021f90401000001002c0000000002000100000202440a003b");
    CxImage picture;
    ASSERT_TRUE(picture.Decode(reinterpret_cast<const uint8_t*>(transparent.constData()), size_t(transparent.size())));
    EXPECT_EQ(picture.GetImage().pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(picture.GetImage().pixel(1, 0)), 0);
}

namespace {

// A one-page TIFF in the byte order asked, of a 64 x 4 page of the bits per sample, written with
// libtiff.
QByteArray OnePageTiff(const char* mode, uint16_t bits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.tif"));
    TIFF* out = TIFFOpen(QFile::encodeName(path).constData(), mode);
    if (!out)
        return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 4);
    std::vector<uint8_t> row(64 * 2, 0x5A);
    bool ok = true;
    for (uint32_t y = 0; ok && y < 4; ++y)
        ok = TIFFWriteScanline(out, row.data(), y, 0) == 1;
    TIFFClose(out);
    QFile file(path);
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ByteOrderCase
{
    const char* pszName;
    const char* pszReadMode; // the byte order of the page read
    bool bWriteBigEndian;    // ... and of the file written
    uint16_t nBits;
    bool bCopied;
};

// A page's stored bytes are copied only when they mean the same in the file written: bytes and bits
// in either order, wider samples only between files of one byte order.
TEST_F(CxImageTest, PagesAreCopiedAsStoredOnlyWhereTheirBytesMeanTheSame)
{
    for (const ByteOrderCase& c :
         {ByteOrderCase{"16 bits, big-endian into little-endian", "wb", false, 16, false},
          ByteOrderCase{"16 bits, little-endian into big-endian", "wl", true, 16, false},
          ByteOrderCase{"16 bits, big-endian into big-endian", "wb", true, 16, true},
          ByteOrderCase{"8 bits, big-endian into little-endian", "wb", false, 8, true},
          ByteOrderCase{"1 bit, big-endian into little-endian", "wb", false, 1, true}}) {
        SCOPED_TRACE(c.pszName);
        const QByteArray bytes = OnePageTiff(c.pszReadMode, c.nBits);
        ASSERT_FALSE(bytes.isEmpty());
        TiffHandle reader, writer;
        QByteArray out;
        ASSERT_TRUE(reader.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        ASSERT_TRUE(writer.CreateInMemory(out, c.bWriteBigEndian));
        EXPECT_EQ(reader.CanCopyPageTo(writer), c.bCopied);
        EXPECT_EQ(writer.CopyPageFrom(reader, 0, 1), c.bCopied);
    }
}

} // namespace

namespace {

struct CutCase
{
    const char* pszName;
    bool bDirectoryFirst; // each page's directory written before its data, as some writers do
    int nPages;
    int nCutBytes;  // taken off the end of the file
    int nFound;     // pages found
    int nCut;       // the page the file is cut at, -1 for none
};

// Pages of 1728 x 300 written with libtiff, each directory before its data or after it, with a
// document name when one is given.
QByteArray FaxFile(const QString& path, bool bDirectoryFirst, int nPages, const char* pszDocumentName = nullptr)
{
    TIFF* out = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!out)
        return {};
    bool ok = true;
    for (int i = 0; ok && i < nPages; ++i) {
        const QImage page = FaxPages::MakePage(1728, 300, i);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 1728);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, 300);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 100);
        if (pszDocumentName)
            TIFFSetField(out, TIFFTAG_DOCUMENTNAME, pszDocumentName);
        if (bDirectoryFirst)
            ok = TIFFCheckpointDirectory(out);
        for (int y = 0; ok && y < 300; ++y)
            ok = TIFFWriteScanline(out, const_cast<uchar*>(page.constScanLine(y)), uint32_t(y), 0) == 1;
        ok = ok && TIFFWriteDirectory(out);
    }
    TIFFClose(out);
    QFile file(path);
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(CxImageTest, FileCutShortNamesThePageItIsCutAt)
{
    for (const CutCase& c : {CutCase{"whole", false, 3, 0, 3, -1},
                             CutCase{"directories after the data, cut in the last page", false, 3, 600, 2, 2},
                             CutCase{"directories first, cut in the last page's data", true, 2, 600, 2, 1},
                             CutCase{"directories first, one page cut", true, 1, 600, 1, 0}}) {
        SCOPED_TRACE(c.pszName);
        const QByteArray whole = FaxFile(Path("fax.tif"), c.bDirectoryFirst, c.nPages);
        ASSERT_FALSE(whole.isEmpty());
        if (c.bDirectoryFirst) {
            ASSERT_EQ(*reinterpret_cast<const uint32_t*>(whole.constData() + 4), 8u);
        }
        const QByteArray bytes = whole.left(whole.size() - c.nCutBytes);
        TiffHandle handle;
        ASSERT_TRUE(handle.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        int32_t nCut = 7;
        EXPECT_EQ(handle.CountPages(nCut), c.nFound);
        EXPECT_EQ(nCut, c.nCut);
        // The first page reads when it is whole, and says where the file is cut.
        CxImage first;
        EXPECT_EQ(first.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), c.nCut != 0);
        EXPECT_EQ(first.GetCutPage(), c.nCut);
    }
}

// A file cut inside its last page's data: the pages before the cut are kept when asked for, and
// written as a file of that many pages; asked for every page, the cut page fails.
TEST_F(CxImageTest, PagesBeforeTheCutAreKeptWhenAskedFor)
{
    const QByteArray whole = FaxFile(Path("fax.tif"), true, 3);
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray bytes = whole.left(whole.size() - 600);
    const auto none = [](int32_t, int32_t) { return false; };
    const auto keep = [](CxImage&) { return true; };
    QByteArray out;
    QString error;
    EXPECT_FALSE(CxImage::ChangeTiffPages(bytes, none, keep, out, &error));
    out.clear();
    ASSERT_TRUE(CxImage::ChangeTiffPages(bytes, none, keep, out, &error, 2)) << error.toStdString();
    QFile file(Path("kept.tif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out);
    file.close();
    const auto kept = FaxPages::ReadTiff(Path("kept.tif"));
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::unique_ptr<CxImage>> pages;
    EXPECT_FALSE(CxImage::DecodeFrames(bytes, IMAGE_FORMAT_TIF, pages));
    ASSERT_TRUE(CxImage::DecodeFrames(bytes, IMAGE_FORMAT_TIF, pages, 2));
    ASSERT_EQ(pages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[size_t(i)].nPageNumber, i);
        EXPECT_EQ(kept[size_t(i)].nPageTotal, 2);
        EXPECT_EQ(kept[size_t(i)].pixels, FaxPages::ToRgb(FaxPages::MakePage(1728, 300, i)));
        EXPECT_EQ(pages[size_t(i)]->MakeBitmap(), FaxPages::ToRgb(FaxPages::MakePage(1728, 300, i)));
    }
}

// A page as libtiff itself reads it: the tags a fax page has, and its strips as stored.
struct StoredPage
{
    uint32_t nWidth = 0, nHeight = 0, nRows = 0, nSubfile = 0;
    uint16_t nBits = 0, nSamples = 0, nCompression = 0, nPhotometric = 0, nUnit = 0, nPage = 0, nPages = 0;
    float fXRes = 0, fYRes = 0;
    std::vector<QByteArray> strips;
    bool operator==(const StoredPage& o) const
    {
        return nWidth == o.nWidth && nHeight == o.nHeight && nRows == o.nRows && nSubfile == o.nSubfile &&
               nBits == o.nBits && nSamples == o.nSamples && nCompression == o.nCompression &&
               nPhotometric == o.nPhotometric && nUnit == o.nUnit && nPage == o.nPage && nPages == o.nPages &&
               fXRes == o.fXRes && fYRes == o.fYRes && strips == o.strips;
    }
};

int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Every page of the file at path that libtiff finds, read on its own (not through the layer
// under test); none when the file does not open.
std::vector<StoredPage> StoredPages(const QString& path, int nPages)
{
    std::vector<StoredPage> pages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* in = TIFFOpenExt(QFile::encodeName(path).constData(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!in)
        return pages;
    for (int i = 0; i < nPages && TIFFSetDirectory(in, tdir_t(i)); ++i) {
        StoredPage p;
        TIFFGetField(in, TIFFTAG_SUBFILETYPE, &p.nSubfile);
        TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &p.nWidth);
        TIFFGetField(in, TIFFTAG_IMAGELENGTH, &p.nHeight);
        TIFFGetField(in, TIFFTAG_ROWSPERSTRIP, &p.nRows);
        TIFFGetField(in, TIFFTAG_BITSPERSAMPLE, &p.nBits);
        TIFFGetField(in, TIFFTAG_SAMPLESPERPIXEL, &p.nSamples);
        TIFFGetField(in, TIFFTAG_COMPRESSION, &p.nCompression);
        TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &p.nPhotometric);
        TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &p.nUnit);
        TIFFGetField(in, TIFFTAG_PAGENUMBER, &p.nPage, &p.nPages);
        TIFFGetField(in, TIFFTAG_XRESOLUTION, &p.fXRes);
        TIFFGetField(in, TIFFTAG_YRESOLUTION, &p.fYRes);
        for (uint32_t s = 0; s < TIFFNumberOfStrips(in); ++s) {
            QByteArray strip(qsizetype(std::min<uint64_t>(TIFFGetStrileByteCount(in, s), 1 << 20)), '\0');
            const tmsize_t n = TIFFReadRawStrip(in, s, strip.data(), tmsize_t(strip.size()));
            strip.resize(n < 0 ? 0 : qsizetype(n));
            p.strips.push_back(strip);
        }
        pages.push_back(p);
    }
    TIFFClose(in);
    return pages;
}

// Cut at every byte, a fine fax is seen as cut at the first page that libtiff would not read as
// the whole file has it: its directory, a value the directory names (its strip tables, its
// resolutions, which end the file), or its strips run past the end. The pages before the cut read
// as the fine pages they are; the cut page does not read, nor do all pages together.
TEST_F(CxImageTest, FineFaxCutAtEveryByteIsSeenAsCutAtThePageThatLostBytes)
{
    // Written with libtiff as a fax program writes it: each page's strips, then its directory,
    // then the values the directory names outside itself: its resolutions, and the tables of the
    // three strips of each of the first two pages. The last page is one strip, whose place and
    // size the directory holds itself: its resolutions end the file. The pages are plain, a bar
    // on each, so that their strips are short and the file has few bytes to cut at.
    std::vector<QImage> fax;
    for (int i = 0; i < 3; ++i) {
        QImage page(1728, i < 2 ? 240 : 80, QImage::Format_Mono);
        page.fill(0);
        for (int y = 20 + 20 * i; y < 30 + 20 * i; ++y)
            for (int x = 100; x < 900; ++x)
                page.setPixel(x, y, 1);
        fax.push_back(page);
    }
    FaxPages::TiffOptions options;
    options.nRowsPerStrip = 80;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fine.tif"), fax, options));
    QFile fine(Path("fine.tif"));
    ASSERT_TRUE(fine.open(QIODevice::ReadOnly));
    const QByteArray whole = fine.readAll();
    const std::vector<StoredPage> pages = StoredPages(Path("fine.tif"), 3);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[1].strips.size(), 3u);
    ASSERT_EQ(whole.right(16), QByteArray::fromHex("cc00000001000000c400000001000000"));
    QStringList wrong;
    // Cuts at which libtiff reads the cut page with its resolution lost, as a standard page.
    int nResolutionLost = 0;
    for (int nSize = 0; nSize < whole.size(); ++nSize) {
        const QByteArray bytes = whole.left(nSize);
        QFile file(Path("cut.tif"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const std::vector<StoredPage> read = StoredPages(Path("cut.tif"), 3);
        int nExpected = 0;
        while (nExpected < int(read.size()) && read[size_t(nExpected)] == pages[size_t(nExpected)])
            ++nExpected;
        ASSERT_LT(nExpected, 3) << "a file cut at " << nSize << " of " << whole.size() << " reads whole";
        TiffHandle handle;
        int32_t nCut = -1;
        if (handle.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())))
            handle.CountPages(nCut);
        else
            nCut = 0; // no page opens
        if (nCut != nExpected) {
            wrong << QStringLiteral("%1: page %2, not %3").arg(nSize).arg(nCut).arg(nExpected);
            continue;
        }
        nResolutionLost += int(read.size()) > nExpected && read[size_t(nExpected)].fYRes != 196.0f ? 1 : 0;
        CxImage page;
        page.SetFrame(nExpected);
        EXPECT_FALSE(page.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())))
            << "page " << nExpected << " of a file cut at " << nSize;
        std::vector<std::unique_ptr<CxImage>> kept;
        EXPECT_FALSE(CxImage::DecodeFrames(bytes, IMAGE_FORMAT_TIF, kept)) << nSize;
        if (nExpected == 0)
            continue;
        ASSERT_TRUE(CxImage::DecodeFrames(bytes, IMAGE_FORMAT_TIF, kept, nExpected)) << nSize;
        ASSERT_EQ(kept.size(), size_t(nExpected));
        for (const auto& p : kept)
            EXPECT_EQ(p->GetYDPI(), 196) << nSize;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " cut points of " << whole.size() << ":\n"
                                 << wrong.join('\n').toStdString();
    EXPECT_GT(nResolutionLost, 0);
}

struct LinkCutCase
{
    const char* pszName;
    int nCutBytes; // taken off the end of the file
    int nFound;    // pages found
    int nCut;      // the page the file is cut at, -1 for none
};

// Two pages whose directories hold every value in themselves, each written after its strip: the
// file ends in the last directory's link to the next one (none). Cut in that link, the pages are
// whole and the file ends after them; cut into the directory's entries, that page is not.
TEST_F(CxImageTest, FileCutInItsLastLinkStillHoldsItsPagesWhole)
{
    FaxPages::TiffOptions options;
    options.bResolution = false;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("two.tif"), {FaxPages::MakePage(1728, 100, 1), FaxPages::MakePage(1728, 100, 2)},
                                    options));
    QFile file(Path("two.tif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    ASSERT_EQ(whole.right(4), QByteArray(4, '\0'));
    for (const LinkCutCase& c : {LinkCutCase{"whole", 0, 2, -1}, LinkCutCase{"one byte of the link", 1, 2, 2},
                                 LinkCutCase{"the whole link", 4, 2, 2}, LinkCutCase{"into the last entry", 5, 1, 1}}) {
        SCOPED_TRACE(c.pszName);
        const QByteArray bytes = whole.left(whole.size() - c.nCutBytes);
        TiffHandle handle;
        ASSERT_TRUE(handle.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        int32_t nCut = 7;
        EXPECT_EQ(handle.CountPages(nCut), c.nFound);
        EXPECT_EQ(nCut, c.nCut);
        // The pages before the cut read as they were written.
        std::vector<std::unique_ptr<CxImage>> pages;
        ASSERT_TRUE(CxImage::DecodeFrames(bytes, IMAGE_FORMAT_TIF, pages, c.nCut < 0 ? -1 : c.nCut));
        ASSERT_EQ(int(pages.size()), c.nCut < 0 ? 2 : c.nCut);
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i]->MakeBitmap(), FaxPages::ToRgb(FaxPages::MakePage(1728, 100, int(i) + 1))) << i;
    }
}

struct EntryTypeCase
{
    const char* pszName;
    uint16_t nType;     // the document name entry's type, as the file gives it
    bool bValuePastEnd; // its value named past the end of the file
    int nCut;           // the page the file is cut at, -1 for none
};

// An entry of a type libtiff does not know (its 16-bit number in the file names no type: 14, or
// 65523 as a damaged file had it) is passed over whatever count and offset it gives, as libtiff
// passes it over; an entry of a known type whose value lies past the end cuts the page.
TEST_F(CxImageTest, EntriesOfAnUnknownTypeArePassedOver)
{
    const QByteArray written = FaxFile(Path("named.tif"), false, 1, "a document name longer than the entry");
    ASSERT_FALSE(written.isEmpty());
    ASSERT_EQ(written.left(4), QByteArray("II*\0", 4));
    // The document name's entry in the one directory: tag, type, count, offset of the value.
    const uint32_t nDirAt = qFromLittleEndian<uint32_t>(written.constData() + 4);
    const uint16_t nEntries = qFromLittleEndian<uint16_t>(written.constData() + nDirAt);
    int nEntryAt = -1;
    for (uint16_t i = 0; i < nEntries; ++i) {
        const int nAt = int(nDirAt) + 2 + 12 * i;
        if (qFromLittleEndian<uint16_t>(written.constData() + nAt) == TIFFTAG_DOCUMENTNAME)
            nEntryAt = nAt;
    }
    ASSERT_GE(nEntryAt, 0);
    ASSERT_EQ(qFromLittleEndian<uint16_t>(written.constData() + nEntryAt + 2), TIFF_ASCII);
    for (const EntryTypeCase& c : {EntryTypeCase{"as written", TIFF_ASCII, false, -1},
                                   EntryTypeCase{"text past the end", TIFF_ASCII, true, 0},
                                   EntryTypeCase{"type 65523 past the end", 65523, true, -1},
                                   EntryTypeCase{"type 65523 in the file", 65523, false, -1},
                                   EntryTypeCase{"type 14 past the end", 14, true, -1}}) {
        SCOPED_TRACE(c.pszName);
        QByteArray bytes = written;
        qToLittleEndian<uint16_t>(c.nType, bytes.data() + nEntryAt + 2);
        if (c.bValuePastEnd)
            qToLittleEndian<uint32_t>(uint32_t(bytes.size()) + 1000, bytes.data() + nEntryAt + 8);
        TiffHandle handle;
        ASSERT_TRUE(handle.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        int32_t nCut = 7;
        EXPECT_EQ(handle.CountPages(nCut), 1);
        EXPECT_EQ(nCut, c.nCut);
        CxImage page;
        EXPECT_EQ(page.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), c.nCut != 0);
    }
}

// Two damaged files the fuzz targets found, each with a directory entry whose type is no TIFF type
// (1027, 65532): counting their pages took the file's number for libtiff's type enum, undefined
// behaviour that clang's UndefinedBehaviorSanitizer stops at (gcc's does not see it). One page
// each, whole: the entry is passed over.
TEST_F(CxImageTest, DamagedFilesWithEntriesOfNoTypeAreCounted)
{
    struct Found
    {
        const char* pszName;
        int nFound;
        int nCut;
    };
    for (const Found& c : {Found{"unknown-entry-type-1027.tif", 1, -1}, Found{"unknown-entry-type-65532.tif", 1, -1}}) {
        SCOPED_TRACE(c.pszName);
        QFile file(QStringLiteral(GLYPHBOX_FIXTURES "/") + QLatin1String(c.pszName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        TiffHandle handle;
        ASSERT_TRUE(handle.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        int32_t nCut = 7;
        EXPECT_EQ(handle.CountPages(nCut), c.nFound);
        EXPECT_EQ(nCut, c.nCut);
    }
}

} // namespace
