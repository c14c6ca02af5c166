/*
 * Builds a selection's region from page points and paints its picture at the current offset,
 * filling what lies outside the region from the owner page.
 */
#include "Selection.h"

#include "Image.h"

#include <QPainter>
#include <QPolygon>

bool Selection::SetRegion(const std::vector<QPoint>& points, int shape, const QRect& bounds)
{
    m_region = QRegion();
    m_nShape = shape;
    if (shape == Ellipse) {
        // Any other number of points leaves the region empty, so the result is false.
        if (points.size() == 2)
            m_region = QRegion(QRect(points[0], points[1]).normalized(), QRegion::Ellipse);
    } else if (!points.empty()) {
        m_region = QRegion(QPolygon(QVector<QPoint>(points.begin(), points.end())), Qt::WindingFill);
    }
    m_region &= bounds;
    return !m_region.isEmpty();
}

void Selection::DrawFloating(QPainter& painter)
{
    int32_t x = 0, y = 0;
    GetOffset(x, y);
    const QRect box = m_region.boundingRect();
    // Moves by the difference only, so painting again at the same offset shifts nothing: left 10
    // and x 25 give 15, then 0.
    m_region.translate(x - box.left(), y - box.top());
    QImage shown = MakeBitmap();
    if (m_pOwner) {
        for (int r = 0; r < shown.height(); ++r) {
            QRgb* line = reinterpret_cast<QRgb*>(shown.scanLine(r));
            for (int i = 0; i < shown.width(); ++i) {
                if (!m_region.contains(QPoint(x + i, y + r)))
                    line[i] = m_pOwner->PagePixel(x + i, y + r);
            }
        }
    }
    painter.drawImage(QPoint(x, y), shown);
}
