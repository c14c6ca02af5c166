#pragma once
// Draws pieces of skin bitmaps for one paint: with a key colour left out, tiled along a row or a
// column, or copied as they are. Rectangles are in the bitmap's (source) and the painter's
// (destination) pixels; an empty source rectangle means the whole bitmap.
#include "SkinColor.h"
#include <QRect>

class QPainter;
class QPixmap;

class CPainter {
public:
    explicit CPainter(QPainter* dc) : m_pDC(dc) {}
    virtual ~CPainter() = default;

    // Copies the source piece onto the destination, stretched when the sizes differ; pixels of
    // the key colour are left out.
    bool DrawTransparent(const QPixmap& bitmap, const QRect& src, COLORREF key, const QRect& dst);
    // Repeats the piece from the destination's left edge to its right edge, the last piece cut;
    // the piece takes the destination's height (never stretched).
    bool TileHorz(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key);
    // The same down the destination, each piece the destination's width.
    bool TileVert(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key);
    // Opaque copy of the piece at its own size with its top-left corner at (x, y).
    bool DrawBitmap(const QPixmap& bitmap, int x, int y, const QRect& src);

private:
    bool Tile(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key, Qt::Orientation along);

    QPainter* m_pDC;
};
