#pragma once
// A piece of the page cut out along a rectangle, an ellipse or a free outline, floating over the
// page at its offset (top-down page coordinates of its rectangle's top-left). Its pixels are the
// whole rectangle of the region's bounding box; those outside the region are the page's as they
// were when it was cut out.
#include "CxImage.h"

#include <QPoint>
#include <QRegion>
#include <vector>

class Image;
class QPainter;

class Selection : public CxImage {
public:
    enum Shape { Polygon = 0, Ellipse = 1, Free = 2 };

    explicit Selection(Image* owner) : m_pOwner(owner) {}
    Selection(const Selection& other) = default;
    Selection& operator=(const Selection&) = delete;

    // Shape Ellipse takes exactly two points (the corners of the box the ellipse is inscribed in);
    // the other shapes the polygon through all points, winding fill. The region is what of it lies
    // inside bounds (the page, whose pixels the selection holds); whether a region exists.
    bool SetRegion(const std::vector<QPoint>& points, int shape, const QRect& bounds);
    // The region as last placed, in page coordinates.
    const QRegion& Region() const { return m_region; }
    int GetShape() const { return m_nShape; }
    Image* Owner() const { return m_pOwner; }
    void SetOwner(Image* owner) { m_pOwner = owner; }

    // Moves the region to the offset (it follows a moved selection) and paints the selection: its
    // own pixels inside the region, the owner page's beneath it outside.
    void DrawFloating(QPainter& painter);

private:
    QRegion m_region;
    Image* m_pOwner = nullptr;
    int m_nShape = Polygon;
};
