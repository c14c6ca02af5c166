#pragma once
// The pixels of a page that one edit changed, kept as square tiles of the page: saved the first
// time the edit touches a tile, they hold the page as it was there. Exchanging them with the page
// undoes the edit and leaves the tiles holding what the edit drew, so exchanging again redoes it.
// An edit of a few strokes on a large picture so costs the area drawn on, not the whole page.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <map>

class PagePatch {
public:
    static constexpr int kTile = 64;

    // Saves from page the tiles of area (top-down page coordinates, clipped to the page) that are
    // not saved yet. The first area fixes the page's size and form the patch belongs to.
    void Keep(const QImage& page, const QRect& area);
    // Exchanges the saved tiles with the pixels of page; false, page untouched, when the page's
    // size or form is not the one the tiles were taken from.
    bool Exchange(QImage& page);
    // Writes the saved tiles into page, the page they were taken from (or a copy of it).
    void WriteInto(QImage& page) const;
    bool IsEmpty() const { return m_tiles.empty(); }
    void Clear();

private:
    bool Fits(const QImage& page) const;
    QRect TileRect(int64_t key) const;
    // Copies block into page with its top-left on at; block and page are of one form, and at lies
    // on a byte boundary for a bilevel page (tiles begin at multiples of kTile).
    static void Put(QImage& page, const QImage& block, QPoint at);

    std::map<int64_t, QImage> m_tiles;
    QSize m_pageSize;
    QImage::Format m_pageFormat = QImage::Format_Invalid;
    // The tile saved last: strokes touch the same tile pixel after pixel.
    int64_t m_nLastKey = -1;
};
