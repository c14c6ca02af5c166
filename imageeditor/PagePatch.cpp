/*
 * Saves 64-pixel tiles of a page before an edit draws on them and swaps them back for undo and
 * redo. Keep turns an area into tile keys and copies the tiles not yet held. Exchange and
 * WriteInto turn each key back into its rectangle and let Put move the raw rows. The first Keep
 * fixes the page size that the rectangles are clipped to, so it must come first.
 */
#include "PagePatch.h"

#include <cstring>

namespace {

int64_t KeyOf(int tx, int ty)
{
    // Row in the high half, column in the low: tile (2, 1) gives 0x100000002.
    return (int64_t(ty) << 32) | uint32_t(tx);
}

} // namespace

QRect PagePatch::TileRect(int64_t key) const
{
    const int tx = int(uint32_t(key)), ty = int(key >> 32);
    // Tiles at the right and bottom edges shrink: on a page 100 wide, column 1 is 36 wide.
    return QRect(tx * kTile, ty * kTile, kTile, kTile).intersected(QRect(QPoint(0, 0), m_pageSize));
}

bool PagePatch::Fits(const QImage& page) const
{
    return page.size() == m_pageSize && page.format() == m_pageFormat;
}

void PagePatch::Keep(const QImage& page, const QRect& area)
{
    const QRect clipped = area.intersected(page.rect());
    if (clipped.isEmpty())
        return;
    if (m_tiles.empty()) {
        // Set before the first TileRect call, which clips to this size.
        m_pageSize = page.size();
        m_pageFormat = page.format();
    }
    const int left = clipped.left() / kTile, right = clipped.right() / kTile;
    const int top = clipped.top() / kTile, bottom = clipped.bottom() / kTile;
    for (int ty = top; ty <= bottom; ++ty) {
        for (int tx = left; tx <= right; ++tx) {
            const int64_t key = KeyOf(tx, ty);
            if (key == m_nLastKey)
                continue;
            m_nLastKey = key;
            auto it = m_tiles.lower_bound(key);
            if (it == m_tiles.end() || it->first != key)
                m_tiles.emplace_hint(it, key, page.copy(TileRect(key)));
        }
    }
}

bool PagePatch::Exchange(QImage& page)
{
    if (m_tiles.empty())
        return true;
    if (!Fits(page))
        return false;
    for (auto& [key, tile] : m_tiles) {
        const QRect rect = TileRect(key);
        // Copied out before Put overwrites these pixels.
        QImage now = page.copy(rect);
        Put(page, tile, rect.topLeft());
        tile = std::move(now);
    }
    return true;
}

void PagePatch::WriteInto(QImage& page) const
{
    if (!Fits(page))
        return;
    for (const auto& [key, tile] : m_tiles)
        Put(page, tile, TileRect(key).topLeft());
}

void PagePatch::Clear()
{
    m_tiles.clear();
    // Otherwise Keep would skip the tile saved last, though it is gone.
    m_nLastKey = -1;
}

void PagePatch::Put(QImage& page, const QImage& block, QPoint at)
{
    const int depth = page.depth();
    if (depth % 8 == 0) {
        const size_t bytes = size_t(block.width()) * size_t(depth / 8);
        for (int r = 0; r < block.height(); ++r)
            std::memcpy(page.scanLine(at.y() + r) + size_t(at.x()) * size_t(depth / 8), block.constScanLine(r), bytes);
        return;
    }
    // Bilevel, the first pixel in a byte's highest bit: whole bytes, then the last pixels' bits,
    // leaving the bits past the page's edge as they are.
    const int whole = block.width() / 8, rest = block.width() % 8;
    // With rest 3 the mask is 0xE0, the top three bits.
    const uchar mask = uchar(0xFF00 >> rest);
    for (int r = 0; r < block.height(); ++r) {
        uchar* to = page.scanLine(at.y() + r) + at.x() / 8;
        const uchar* from = block.constScanLine(r);
        std::memcpy(to, from, size_t(whole));
        if (rest)
            to[whole] = uchar((to[whole] & ~mask) | (from[whole] & mask));
    }
}
