/*
 * Checks reading bitmap files into one memory block of header, colour table and pixels, and
 * printing them through a QPainter. The inputs are assembled byte by byte from the helpers below,
 * so each test can leave out the file header, use the older 12-byte core header or damage a single
 * field. LoadDibFile returns the block, empty on failure, and GetDibInfo reads its header into a
 * DibInfoHeader. PrintDibFile starts from a path and returns 1 when it has drawn, 0 when it has
 * not.
 */
#include "CPrintRegion.h"
#include "DibFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Appends the low nBytes bytes of v, lowest first, as bitmap headers store numbers: 0x1234 in 2
// bytes becomes 34 12.
void Put(QByteArray& out, uint64_t v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 40-byte information header.
QByteArray InfoHeader(int32_t nWidth, int32_t nHeight, uint16_t nBits, uint32_t nImage = 0, uint32_t nUsed = 0)
{
    QByteArray h;
    Put(h, 40, 4);
    Put(h, static_cast<uint32_t>(nWidth), 4);
    Put(h, static_cast<uint32_t>(nHeight), 4);
    Put(h, 1, 2);
    Put(h, nBits, 2);
    Put(h, 0, 4);
    Put(h, nImage, 4);
    // Eight zero bytes cover the two resolution fields at once; the header only comes to 40 bytes
    // with both.
    Put(h, 0, 8);
    Put(h, nUsed, 4);
    Put(h, 0, 4);
    return h;
}

// Makes the 14-byte file header. The pixel offset counts from the start of the file, so it is 54
// when a 40-byte header without a colour table follows.
QByteArray FileHeader(uint32_t nTotal, uint32_t nPixelOffset)
{
    QByteArray h("BM");
    Put(h, nTotal, 4);
    Put(h, 0, 4);
    Put(h, nPixelOffset, 4);
    return h;
}

// 2 x 2, 24-bit, rows bottom first (stride 8): bottom row blue, green; top row red, white.
QByteArray Pixels2x2()
{
    // Colours are stored blue, green, red. Two pixels fill 6 bytes, and two zero bytes bring each
    // row to a multiple of four.
    return QByteArray::fromHex("ff0000" "00ff00" "0000" "0000ff" "ffffff" "0000");
}

class DibFileTest : public ::testing::Test
{
protected:
    // The local QFile closes when the function returns, so the bytes are flushed before the caller
    // opens the path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(DibFileTest, ColourCountsOfCoreAndInformationHeaders)
{
    // Core tables use 3 bytes per colour, information headers 4, so 256 colours take 768 or 1024
    // bytes. A non-zero used count replaces the full table size (5 colours, 20 bytes), and 24-bit
    // images have no table.
    struct Case
    {
        uint32_t nHeaderSize;
        uint16_t nBits;
        uint32_t nUsed;
        uint32_t nCount, nBytes;
    } cases[] = {{12, 1, 0, 2, 6},      {12, 4, 0, 16, 48},    {12, 8, 0, 256, 768}, {12, 24, 0, 0, 0},
                 {40, 8, 0, 256, 1024}, {40, 8, 5, 5, 20},      {40, 24, 0, 0, 0},    {40, 1, 0, 2, 8}};
    for (const Case& c : cases) {
        uint8_t header[40] = {0};
        // The bit count sits at byte 10 of a core header but at byte 14 of an information header.
        // The low byte is enough, as all values used here are below 256.
        header[0] = static_cast<uint8_t>(c.nHeaderSize);
        if (c.nHeaderSize == 12)
            header[10] = static_cast<uint8_t>(c.nBits);
        else
            header[14] = static_cast<uint8_t>(c.nBits);
        header[32] = static_cast<uint8_t>(c.nUsed);
        EXPECT_EQ(DibColorCount(header), c.nCount) << c.nHeaderSize << "/" << c.nBits;
        EXPECT_EQ(DibPaletteBytes(header), c.nBytes);
    }
}

TEST_F(DibFileTest, WithoutFileHeaderThePixelsFollowTheColourTable)
{
    const QByteArray bytes = InfoHeader(2, 2, 24) + Pixels2x2();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray header = ReadDibHeader(buffer);
    ASSERT_EQ(header.size(), 40);
    // Reading the header must stop right behind it, because with no file header to give an offset
    // the pixels are found from this position.
    EXPECT_EQ(buffer.pos(), 40);
    DibInfoHeader info;
    ASSERT_EQ(GetDibInfo(header, &info), 1);
    EXPECT_EQ(info.nSizeImage, 16u); // filled in: stride 8 x 2 rows

    const QByteArray block = LoadDibFile(Write("raw.bmp", bytes));
    ASSERT_EQ(block.size(), 56);
    EXPECT_EQ(block.mid(40), Pixels2x2());
}

TEST_F(DibFileTest, CoreHeaderTableIsWidenedToFourByteEntries)
{
    QByteArray core;
    Put(core, 12, 4);
    Put(core, 3, 2); // width
    Put(core, 1, 2); // height
    Put(core, 1, 2);
    Put(core, 8, 2);
    QByteArray table;
    for (int i = 0; i < 256; ++i) {
        table.append(static_cast<char>(i));       // blue
        table.append(static_cast<char>(255 - i)); // green
        table.append(static_cast<char>(7));       // red
    }
    const QByteArray pixels = QByteArray::fromHex("00017f00");
    // File header, core header and 256 three-byte colours come to 794 bytes; the 4 pixel bytes
    // start there.
    const uint32_t nOffset = 14 + 12 + 768;
    const QString path = Write("core.bmp", FileHeader(nOffset + 4, nOffset) + core + table + pixels);

    const QByteArray block = LoadDibFile(path);
    // The block has a 40-byte header in place of the 12-byte one and four-byte colours, so it is
    // larger than the file.
    ASSERT_EQ(block.size(), 40 + 1024 + 4);
    DibInfoHeader info;
    ASSERT_EQ(GetDibInfo(block, &info), 1);
    EXPECT_EQ(info.nSize, 40u);
    EXPECT_EQ(info.nWidth, 3);
    EXPECT_EQ(info.nHeight, 1);
    EXPECT_EQ(info.nBitCount, 8);
    EXPECT_EQ(info.nClrUsed, 256u);
    for (int i : {0, 1, 200, 255}) {
        const QByteArray entry = block.mid(40 + i * 4, 4);
        // The casts matter where char is signed: entry 200 would otherwise compare as -56.
        EXPECT_EQ(static_cast<uint8_t>(entry[0]), i);
        EXPECT_EQ(static_cast<uint8_t>(entry[1]), 255 - i);
        EXPECT_EQ(static_cast<uint8_t>(entry[2]), 7);
        EXPECT_EQ(static_cast<uint8_t>(entry[3]), 0);
    }
    EXPECT_EQ(block.right(4), pixels);
}

TEST_F(DibFileTest, DamagedFilesGiveNoBlockAndPrintNothing)
{
    const QByteArray good = FileHeader(54 + 16, 54) + InfoHeader(2, 2, 24) + Pixels2x2();
    QByteArray badSize = good;
    // Byte 14 is the low byte of the information header's own size, just after the file header, so
    // 40 becomes 99.
    badSize[14] = 99;
    const QByteArray cases[] = {
        badSize,
        FileHeader(54 + 16, 54) + InfoHeader(2, 2, 8, 0, 0x7FFFFFFF) + Pixels2x2(), // absurd colour count
        FileHeader(54 + 16, 54) + InfoHeader(2, 2, 24, 0x7FFFFFF0) + Pixels2x2(),   // more pixels than the file
        FileHeader(54 + 16, 54) + InfoHeader(0, 2, 24) + Pixels2x2(),               // no width
        FileHeader(54 + 16, 54) + InfoHeader(2, 0, 24) + Pixels2x2(),
        good.left(60),
        good.left(20),
        QByteArray("BM"),
        QByteArray(),
    };
    QImage page(10, 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    int n = 0;
    for (const QByteArray& bytes : cases) {
        const QString path = Write(QStringLiteral("bad%1.bmp").arg(n++), bytes);
        EXPECT_TRUE(LoadDibFile(path).isEmpty()) << n;
        EXPECT_EQ(PrintDibFile(CPrintRegion{&painter, QRect(0, 0, 10, 10), path}), 0) << n;
    }
    EXPECT_TRUE(LoadDibFile(m_dir.filePath("missing.bmp")).isEmpty());
    // Painting ends before the image is examined; the centre must still be white after all the
    // failed prints.
    painter.end();
    EXPECT_EQ(page.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(DibFileTest, PrintStretchesTheWholeBitmapUpright)
{
    const QString path = Write("page.bmp", FileHeader(54 + 16, 54) + InfoHeader(2, 2, 24) + Pixels2x2());
    QImage page(10, 10, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter painter(&page);
    // The rectangle covers pixels 2 to 9 both ways, so each source pixel becomes a 4 x 4 square.
    // The samples at 3 and 8 lie inside those squares, away from the seams, and would show a
    // vertical flip or swapped red and blue.
    ASSERT_EQ(PrintDibFile(CPrintRegion{&painter, QRect(2, 2, 8, 8), path}), 1);
    painter.end();
    EXPECT_EQ(page.pixel(0, 0), qRgb(0, 0, 0));       // outside the rectangle
    EXPECT_EQ(page.pixel(3, 3), qRgb(255, 0, 0));     // top-left: red
    EXPECT_EQ(page.pixel(8, 3), qRgb(255, 255, 255)); // top-right: white
    EXPECT_EQ(page.pixel(3, 8), qRgb(0, 0, 255));     // bottom-left: blue
    EXPECT_EQ(page.pixel(8, 8), qRgb(0, 255, 0));     // bottom-right: green
}

} // namespace
