/*
 * Turns mouse positions into changes of a rectangle and tells which part of it lies under a point.
 * HitHandle stores the part in m_nHandle, and a press, moves and a release then run the gesture
 * selected by the creating, moving and resizing flags. A new object starts in the creating state;
 * moving and resizing must be switched on by the caller before the press. The edges may cross
 * during a gesture, so the hit tests order them themselves.
 */
#include "CGDIObject.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Between(int v, int a, int b)
{
    // The bounds may come in either order. For an edge from 0 to 4 with a tolerance of 3 they
    // arrive as 3 and 1, and 1 to 3 still counts.
    return v >= std::min(a, b) && v <= std::max(a, b);
}

bool Near(int x, int y, int px, int py, int dx, int dy)
{
    return std::abs(x - px) <= dx && std::abs(y - py) <= dy;
}

} // namespace

void CGDIObject::OnButtonDown(int x, int y)
{
    if (m_bCreating) {
        // Creation starts from an empty rectangle at the press point, discarding the earlier one.
        m_nLeft = m_nRight = x;
        m_nTop = m_nBottom = y;
    } else if (m_bMoving || m_bResizing) {
        m_nStartX = m_nLastX = x;
        m_nStartY = m_nLastY = y;
    }
}

void CGDIObject::OnButtonUp(int, int)
{
    // Clearing m_bCreating here keeps the next press from starting the rectangle anew.
    m_bMoving = m_bResizing = m_bCreating = false;
    m_nHandle = None;
}

void CGDIObject::OnMouseMove(int x, int y)
{
    const int dx = x - m_nLastX, dy = y - m_nLastY;
    if (m_bMoving) {
        m_nLeft += dx;
        m_nRight += dx;
        m_nTop += dy;
        m_nBottom += dy;
    } else if (m_bResizing) {
        // Only the grabbed edges move, and they may pass the opposite ones. They are not swapped
        // back, so the handle stays tied to the same member throughout the drag.
        switch (m_nHandle) {
        case TopLeft: m_nLeft += dx; m_nTop += dy; break;
        case Top: m_nTop += dy; break;
        case TopRight: m_nRight += dx; m_nTop += dy; break;
        case Left: m_nLeft += dx; break;
        case BottomLeft: m_nLeft += dx; m_nBottom += dy; break;
        case Right: m_nRight += dx; break;
        case BottomRight: m_nRight += dx; m_nBottom += dy; break;
        case Bottom: m_nBottom += dy; break;
        default: break;
        }
    } else if (m_bCreating) {
        // Creation follows the pointer by absolute position, so the last point is not needed and
        // is left alone.
        m_nRight = x;
        m_nBottom = y;
        return;
    } else {
        return;
    }
    m_nLastX = x;
    m_nLastY = y;
}

void CGDIObject::CenterOn(int x, int y)
{
    // Edges 10 and 15 have the rounded centre 13; centring on 20 shifts both by 7 to 17 and 22, so
    // the size is kept.
    const int cx = int((m_nLeft + m_nRight) / 2.0 + 0.5), cy = int((m_nTop + m_nBottom) / 2.0 + 0.5);
    m_nLeft += x - cx;
    m_nRight += x - cx;
    m_nTop += y - cy;
    m_nBottom += y - cy;
}

bool CGDIObject::HitInside(int x, int y, int dx, int dy) const
{
    const int l = std::min(m_nLeft, m_nRight) - dx, r = std::max(m_nLeft, m_nRight) + dx;
    const int t = std::min(m_nTop, m_nBottom) - dy, b = std::max(m_nTop, m_nBottom) + dy;
    return x >= l && x <= r && y >= t && y <= b;
}

int CGDIObject::HitHandle(int x, int y, int dx, int dy)
{
    // The corners' cursors: top-left and bottom-right share one diagonal while the rectangle is
    // not reversed in one direction only.
    const bool straight = (m_nRight > m_nLeft) == (m_nBottom > m_nTop);
    // With the right edge dragged past the left one, the TopLeft corner is seen at the top right,
    // so the two diagonal cursors change places.
    const int main = straight ? 5 : 4, cross = straight ? 4 : 5;
    // Corners are tested before edges and edges before the inside, because their zones overlap and
    // the first match wins.
    if (Near(x, y, m_nLeft, m_nTop, dx, dy)) {
        m_nHandle = TopLeft;
        return main;
    }
    if (Near(x, y, m_nRight, m_nTop, dx, dy)) {
        m_nHandle = TopRight;
        return cross;
    }
    if (Near(x, y, m_nLeft, m_nBottom, dx, dy)) {
        m_nHandle = BottomLeft;
        return cross;
    }
    if (Near(x, y, m_nRight, m_nBottom, dx, dy)) {
        m_nHandle = BottomRight;
        return main;
    }
    const int l = std::min(m_nLeft, m_nRight), r = std::max(m_nLeft, m_nRight);
    const int t = std::min(m_nTop, m_nBottom), b = std::max(m_nTop, m_nBottom);
    if (std::abs(y - m_nTop) <= dy && Between(x, l + dx, r - dx)) {
        m_nHandle = Top;
        return 2;
    }
    if (std::abs(x - m_nLeft) <= dx && Between(y, t + dy, b - dy)) {
        m_nHandle = Left;
        return 3;
    }
    if (std::abs(x - m_nRight) <= dx && Between(y, t + dy, b - dy)) {
        m_nHandle = Right;
        return 3;
    }
    if (std::abs(y - m_nBottom) <= dy && Between(x, l + dx, r - dx)) {
        m_nHandle = Bottom;
        return 2;
    }
    if (x > l && x < r && y > t && y < b) {
        m_nHandle = Inside;
        return 1;
    }
    // A miss also clears the handle kind, so an earlier hit does not linger.
    m_nHandle = None;
    return 0;
}
