#include "CPainter.h"
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

QRect WholeWhenEmpty(const QPixmap& bitmap, const QRect& src) { return src.isEmpty() ? bitmap.rect() : src; }

// The piece with every pixel of the key colour made transparent.
QImage Keyed(const QPixmap& bitmap, const QRect& piece, COLORREF key)
{
    // Parts of the piece outside the bitmap stay transparent.
    QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32).copy(piece);
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (keyRgb & 0xFFFFFF))
                line[x] = 0;
    }
    return image;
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
    if (bitmap.isNull())
        return true;
    const QRect piece = WholeWhenEmpty(bitmap, src);
    const QImage keyed = Keyed(bitmap, QRect(piece.left(), piece.top(), piece.width(), dst.height()), key);
    for (int x = dst.left(); x <= dst.right(); x += piece.width()) {
        const int w = qMin(piece.width(), dst.right() + 1 - x);
        m_pDC->drawImage(QRect(x, dst.top(), w, dst.height()), keyed, QRect(0, 0, w, dst.height()));
    }
    return true;
}

bool CPainter::TileVert(const QPixmap& bitmap, const QRect& dst, const QRect& src, COLORREF key)
{
    if (bitmap.isNull())
        return true;
    const QRect piece = WholeWhenEmpty(bitmap, src);
    const QImage keyed = Keyed(bitmap, QRect(piece.left(), piece.top(), dst.width(), piece.height()), key);
    for (int y = dst.top(); y <= dst.bottom(); y += piece.height()) {
        const int h = qMin(piece.height(), dst.bottom() + 1 - y);
        m_pDC->drawImage(QRect(dst.left(), y, dst.width(), h), keyed, QRect(0, 0, dst.width(), h));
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
