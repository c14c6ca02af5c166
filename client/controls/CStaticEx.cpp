/*
 * A panel that draws itself in one of several ways chosen by window flags and shows resize cursors
 * at its borders. SetBitmaps stores the ids and Reload turns them into pictures. DrawWnd tests the
 * flags in a fixed order and the first match wins: caption, three pieces, vertical tiling, keyed
 * picture, plain copy. Mouse moves pass through HitTestEdges and CursorForHit, and a completed
 * left click is emitted as a BN_CLICKED command when there is a notify window.
 */
#include "CStaticEx.h"
#include "CColor.h"
#include "CPainter.h"
#include "SkinFonts.h"
#include <QMouseEvent>
#include <QPainter>

namespace {
// Corner and strip size: one and a half window frames.
constexpr int kFrameWidth = 4;
constexpr int kZone = kFrameWidth * 3 / 2;
}

CStaticEx::CStaticEx(QWidget* parent) : CBaseWnd(parent) { m_strClassName = QStringLiteral("StaticEx"); }

bool CStaticEx::SetBitmaps(int first, int second, int third)
{
    m_nBitmapIds[0] = first;
    m_nBitmapIds[1] = second;
    m_nBitmapIds[2] = third;
    Reload();
    return true;
}

void CStaticEx::Reload()
{
    m_bitmaps[0] = LoadBitmapRes(m_nBitmapIds[0]);
    // Id 0 means the second or third picture is absent. The null pixmap left in its place is what
    // DrawWnd tests.
    for (int i = 1; i < 3; ++i)
        m_bitmaps[i] = m_nBitmapIds[i] != 0 ? LoadBitmapRes(m_nBitmapIds[i]) : QPixmap();
}

void CStaticEx::Redraw()
{
    // The pictures are loaded again from their ids first, so the repaint uses what LoadBitmapRes
    // returns now.
    Reload();
    CBaseWnd::Redraw();
}

void CStaticEx::EnableResize(int edges, QWidget* target)
{
    m_nEdges = edges;
    m_pTarget = target ? target : parentWidget();
    if (edges != 0)
        ModifyWndFlags(0, FlagResize);
}

int CStaticEx::HitTestEdges(const QPoint& p) const
{
    const int w = width(), h = height(), z = kZone;
    if (!rect().contains(p))
        return HitNowhere;
    const bool left = m_nEdges & EdgeLeft, right = m_nEdges & EdgeRight, top = m_nEdges & EdgeTop,
               bottom = m_nEdges & EdgeBottom;
    const int x = p.x(), y = p.y();
    // In a corner, two enabled edges give the diagonal hit, while a single one takes the whole
    // corner. With left and top enabled, point (3, 2) is HitTopLeft; with top alone it is HitTop.
    // With neither, the strip tests below turn it into HitClient.
    if (x < z && y < z) {
        if (left && top)
            return HitTopLeft;
        if (left)
            return HitLeft;
        if (top)
            return HitTop;
    } else if (x >= w - z && y < z) {
        if (right && top)
            return HitTopRight;
        if (top)
            return HitTop;
        if (right)
            return HitRight;
    } else if (x < z && y >= h - z) {
        if (bottom && left)
            return HitBottomLeft;
        if (bottom)
            return HitBottom;
        if (left)
            return HitLeft;
    } else if (x >= w - z && y >= h - z) {
        if (bottom && right)
            return HitBottomRight;
        if (bottom)
            return HitBottom;
        if (right)
            return HitRight;
    }
    // Outside the enabled corners each strip answers for its own edge, and a strip whose edge is
    // not enabled counts as client area.
    if (x < z)
        return left ? HitLeft : HitClient;
    if (x > w - z && x < w)
        return right ? HitRight : HitClient;
    if (y < z)
        return top ? HitTop : HitClient;
    if (y > h - z && y < h)
        return bottom ? HitBottom : HitClient;
    return HitClient;
}

Qt::CursorShape CStaticEx::CursorForHit(int hit)
{
    switch (hit) {
    case HitLeft:
    case HitRight:
        return Qt::SizeHorCursor;
    case HitTop:
    case HitBottom:
        return Qt::SizeVerCursor;
    case HitTopLeft:
    case HitBottomRight:
        return Qt::SizeFDiagCursor;
    case HitTopRight:
    case HitBottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void CStaticEx::DrawWnd(QPainter& dc)
{
    const quint32 flags = GetWndFlags();
    if (flags & FlagCaption) {
        const QString text = windowTitle();
        if (text.isEmpty())
            return;
        // The base colour, darkened by 70 steps of luminance.
        quint32 hls = CColor::RGBToHLSEx(GetSkinColor(0));
        const int luminance = hls >> 8 & 0xFF;
        // Only the luminance byte, bits 8 to 15, is replaced; hue and saturation stay. It stops at
        // 0 instead of wrapping: 100 becomes 30, and 50 becomes 0.
        hls = (hls & ~0xFF00u) | quint32(luminance > 70 ? luminance - 70 : 0) << 8;
        dc.setFont(SkinFont(QStringLiteral("新宋体"), 12));
        dc.setPen(ToQColor(CColor::HLSToRGBEx(hls)));
        dc.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    dc.fontMetrics().elidedText(text, Qt::ElideRight, width()));
        return;
    }
    // Every picture mode needs the first bitmap; without it nothing is drawn.
    if (m_bitmaps[0].isNull())
        return;
    CPainter painter(&dc);
    const QRect client = rect();
    if (flags & FlagThreePieces) {
        const QPixmap &first = m_bitmaps[0], &second = m_bitmaps[1], &third = m_bitmaps[2];
        // The right cap is placed from the right edge and the middle fills what the caps leave: a
        // client width of 200 with caps of 20 and 30 gives a middle 150 wide, starting at 20. A
        // missing right cap has width 0, so the same sum still holds.
        if (!third.isNull())
            painter.TileHorz(third, QRect(client.width() - third.width(), 0, third.width(), client.height()), QRect(), 0xFF00FF);
        // With no middle picture, the first one is tiled over the whole panel instead of being
        // drawn once at its own size.
        if (!second.isNull())
            painter.TileHorz(first, QRect(0, 0, first.width(), first.height()), QRect(), 0xFF00FF);
        else
            painter.TileHorz(first, client, QRect(), 0xFF00FF);
        if (!second.isNull())
            painter.TileHorz(second, QRect(first.width(), 0, client.width() - third.width() - first.width(), client.height()),
                             QRect(), 0xFF00FF);
    } else if (flags & FlagTileVert) {
        painter.TileVert(m_bitmaps[0], client, QRect(), 0xFF00FF);
    } else if (flags & FlagParentBackground) {
        painter.DrawTransparent(m_bitmaps[0], QRect(), GetSkinColor(2), m_bitmaps[0].rect());
    } else {
        painter.DrawBitmap(m_bitmaps[0], 0, 0, QRect());
    }
}

void CStaticEx::mouseMoveEvent(QMouseEvent* event)
{
    if (GetWndFlags() & FlagResize) {
        const int hit = HitTestEdges(event->position().toPoint());
        // Moves can arrive from outside the panel while a button is held; the cursor then stays as
        // it was.
        if (hit != HitNowhere)
            setCursor(CursorForHit(hit));
    }
    CBaseWnd::mouseMoveEvent(event);
}

void CStaticEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && IsPressed()) {
        update();
        // Releasing outside the panel cancels the click: no command is emitted.
        if (GetNotifyWnd() && rect().contains(event->position().toPoint()))
            emit Command(GetDlgCtrlID(), BN_CLICKED);
    }
    CBaseWnd::mouseReleaseEvent(event);
}
