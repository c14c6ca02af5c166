/*
 * Copies pieces of a pixmap through the caller's painter, either directly or by way of an image
 * whose key colour has been made transparent. The two tiling methods share Tile, which prepares
 * one keyed piece and repeats it along the chosen axis. A null bitmap makes DrawTransparent return
 * false, while tiling and DrawBitmap draw nothing and return true.
 */
#include "CPainter.h"

#include "ColorKey.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

QRect WholeWhenEmpty(const QPixmap& bitmap, const QRect& src) { return src.isEmpty() ? bitmap.rect() : src; }

// The piece with every pixel of the key colour made transparent.
QImage Keyed(const QPixmap& bitmap, const QRect& piece, COLORREF key)
{
    // Parts of the piece outside the bitmap stay transparent.
    const QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32).copy(piece);
    return WithColorTransparent(image, qRgb(GetRValue(key), GetGValue(key), GetBValue(key)));
}

} // namespace

bool CPainter::DrawTransparent(const QPixmap& bitmap, const QRect& src, COLORREF key, const QRect& dst)
{
    if (bitmap.isNull() || dst.isEmpty())
        return false;
    const QRect piece = WholeWhenEmpty(bitmap, src);
    m_pDC->drawImage(dst, Keyed(bitmap, piece, key));
    return true;
}

bool CPainter::TileHorz(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key)
{
    return Tile(bitmap, dst, src, key, Qt::Horizontal);
}

bool CPainter::TileVert(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key)
{
    return Tile(bitmap, dst, src, key, Qt::Vertical);
}

bool CPainter::Tile(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key, Qt::Orientation along)
{
    if (bitmap.isNull())
        return true;
    const QRect piece = WholeWhenEmpty(bitmap, src);
    const bool across = along == Qt::Horizontal;
    // The piece takes the destination's other dimension; it is never stretched.
    const QSize cut = across ? QSize(piece.width(), dst.height()) : QSize(dst.width(), piece.height());
    const QImage keyed = Keyed(bitmap, QRect(piece.topLeft(), cut), key);
    // An empty source was replaced by the whole bitmap, so the step is at least one pixel and the
    // loop ends.
    const int step = across ? piece.width() : piece.height();
    const int first = across ? dst.left() : dst.top();
    const int last = across ? dst.right() : dst.bottom();
    for (int at = first; at <= last; at += step) {
        // Across 25 pixels a piece of 10 is drawn with lengths 10, 10 and 5.
        const int length = qMin(step, last + 1 - at);
        const QRect to = across ? QRect(at, dst.top(), length, dst.height()) : QRect(dst.left(), at, dst.width(), length);
        m_pDC->drawImage(to, keyed, QRect(QPoint(0, 0), to.size()));
    }
    return true;
}

bool CPainter::DrawBitmap(const QPixmap& bitmap, int x, int y, const QRect& src)
{
    if (bitmap.isNull())
        return true;
    const QRect piece = WholeWhenEmpty(bitmap, src);
    m_pDC->drawPixmap(QPoint(x, y), bitmap, piece);
    return true;
}
