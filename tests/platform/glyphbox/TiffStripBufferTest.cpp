// What copying a page as stored allocates for its strips: never more than the file holds. Every
// operator new of this program is counted while a copy runs, so that the buffer a strip is read
// into is seen by its size, whatever the copy's result.
#include "TiffHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_bCounting{false};
std::atomic<size_t> g_nLargest{0};

} // namespace

void* operator new(std::size_t nSize)
{
    if (g_bCounting) {
        size_t nLargest = g_nLargest;
        while (nSize > nLargest && !g_nLargest.compare_exchange_weak(nLargest, nSize)) {
        }
    }
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// A one-page 1728 x 100 fax TIFF (little-endian, PackBits, so that libtiff reads its strip as
// declared instead of cutting it into smaller ones), written byte by byte: the header, the
// directory at offset 8 and its only strip at offset 110, declared nStripBytes long; then the
// strip's white rows (4 bytes each) and, after them, nPadding bytes of zeros.
QByteArray PackBitsTiff(uint32_t nStripBytes, int nPadding)
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto put16 = [&bytes](uint16_t n) {
        bytes.append(char(n & 0xFF));
        bytes.append(char(n >> 8));
    };
    const auto put32 = [&put16](uint32_t n) {
        put16(uint16_t(n & 0xFFFF));
        put16(uint16_t(n >> 16));
    };
    // Tag, type (3 SHORT, 4 LONG), one value held in the entry.
    const auto entry = [&](uint16_t nTag, uint16_t nType, uint32_t nValue) {
        put16(nTag);
        put16(nType);
        put32(1);
        if (nType == 3) {
            put16(uint16_t(nValue));
            put16(0);
        } else {
            put32(nValue);
        }
    };
    put16(8);
    entry(256, 3, 1728);       // ImageWidth
    entry(257, 3, 100);        // ImageLength
    entry(258, 3, 1);          // BitsPerSample
    entry(259, 3, 32773);      // Compression: PackBits
    entry(262, 3, 0);          // PhotometricInterpretation: white is zero
    entry(273, 4, 110);        // StripOffsets
    entry(278, 3, 100);        // RowsPerStrip
    entry(279, 4, nStripBytes); // StripByteCounts
    put32(0);                  // no next directory
    // Each row of 216 white bytes: 128 repeated, then 88 repeated.
    for (int i = 0; i < 100; ++i)
        bytes.append("\x81\x00\xa9\x00", 4);
    return bytes + QByteArray(nPadding, '\0');
}

struct Copy
{
    bool bCopied = false;
    size_t nLargest = 0; // the largest single allocation of the copy
    QString error;
};

Copy CopyOnlyPage(const QByteArray& tiff)
{
    Copy copy;
    QByteArray out; // outlives the writer, which writes into it as it closes
    TiffHandle reader, writer;
    if (!reader.OpenMemory(reinterpret_cast<const uint8_t*>(tiff.constData()), size_t(tiff.size())) ||
        !writer.CreateInMemory(out) || !reader.CanCopyPageTo(writer))
        return copy;
    g_nLargest = 0;
    g_bCounting = true;
    copy.bCopied = writer.CopyPageFrom(reader, 0, 1);
    g_bCounting = false;
    copy.nLargest = g_nLargest;
    copy.error = writer.GetLastError();
    return copy;
}

} // namespace

// A 1,225-byte file whose only strip is declared 167,772,197 bytes long is refused, saying so,
// without a buffer of the declared size; a whole strip is read into a buffer of its own size.
TEST(TiffStripBufferTest, AStripIsReadIntoNoMoreThanTheFileHolds)
{
    const QByteArray past = PackBitsTiff(167772197, 715);
    ASSERT_EQ(past.size(), 1225);
    const Copy refused = CopyOnlyPage(past);
    EXPECT_FALSE(refused.bCopied);
    EXPECT_LE(refused.nLargest, size_t(past.size()));
    EXPECT_TRUE(refused.error.contains(QStringLiteral("strip 1 of the page runs past the end of the file")))
        << refused.error.toStdString();

    const QByteArray whole = PackBitsTiff(400, 0);
    const Copy copied = CopyOnlyPage(whole);
    EXPECT_TRUE(copied.bCopied) << copied.error.toStdString();
    EXPECT_GE(copied.nLargest, size_t(400));
    EXPECT_LE(copied.nLargest, size_t(whole.size()));
}
