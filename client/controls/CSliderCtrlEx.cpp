/*
 * Draws and drives a horizontal slider whose thumb centre travels along a track inset by the track
 * margins and half a thumb at either end. ThumbCentre turns the position into a pixel and
 * PosFromPoint turns a pixel back into a position; both use TrackLeft and TrackRight, so drawing,
 * hover test and dragging agree. Presses and drags go through SetPos, which clamps and repaints.
 * The thumb's size comes from the normal thumb bitmap, so SetBitmaps has to run before the
 * geometry means anything.
 */
#include "CSliderCtrlEx.h"
#include "CPainter.h"
#include <QMouseEvent>
#include <QPainter>

namespace {
enum { ThumbNormal, ThumbHover, ThumbPressed, ThumbDisabled, Channel };
}

CSliderCtrlEx::CSliderCtrlEx(QWidget* parent) : CBaseWnd(parent)
{
    m_strClassName = QStringLiteral("SliderCtrlEx");
    ModifyWndFlags(0, FlagHover);
    setCursor(Qt::PointingHandCursor);
}

bool CSliderCtrlEx::SetBitmaps(int thumbNormal, int thumbHover, int thumbPressed, int thumbDisabled, int channel)
{
    const int ids[5] = {thumbNormal, thumbHover, thumbPressed, thumbDisabled, channel};
    for (int i = 0; i < 5; ++i) {
        m_nBitmapIds[i] = ids[i];
        m_bitmaps[i] = LoadBitmapRes(ids[i]);
    }
    return true;
}

void CSliderCtrlEx::SetRange(int minimum, int maximum, bool redraw)
{
    m_nMin = minimum;
    // A maximum below the minimum is raised to it, so qBound never gets reversed limits. The
    // position is then pulled into the new range.
    m_nMax = qMax(minimum, maximum);
    m_nPos = qBound(m_nMin, m_nPos, m_nMax);
    if (redraw)
        update();
}

void CSliderCtrlEx::SetPos(int pos)
{
    m_nPos = qBound(m_nMin, pos, m_nMax);
    update();
}

void CSliderCtrlEx::SetMargins(const QMargins& thumbMargin, const QMargins& trackMargin)
{
    m_rcThumbMargin = thumbMargin;
    m_rcTrackMargin = trackMargin;
}

int CSliderCtrlEx::ThumbWidth() const
{
    // The difference of the two margins is taken off, not their sum: a 20 pixel bitmap with left 2
    // and right 6 gives 16.
    return m_bitmaps[ThumbNormal].width() - (m_rcThumbMargin.right() - m_rcThumbMargin.left());
}

int CSliderCtrlEx::TrackLeft() const { return m_rcTrackMargin.left() + ThumbWidth() / 2; }

int CSliderCtrlEx::TrackRight() const { return width() - m_rcTrackMargin.right() - ThumbWidth() / 2; }

int CSliderCtrlEx::ThumbCentre() const
{
    const int range = m_nMax - m_nMin;
    // An empty range would divide by zero, so the thumb then rests at the left end. With a track
    // from 10 to 110, a range of 0 to 50 and position 25, the centre is 10 + 100 * 25 / 50 = 60.
    return TrackLeft() + (range == 0 ? 0 : int(double(TrackRight() - TrackLeft()) * (m_nPos - m_nMin) / range));
}

QRect CSliderCtrlEx::GetThumbRect() const
{
    const int w = ThumbWidth();
    const int centre = ThumbCentre();
    // QRect's second corner is inclusive, hence the minus one: centre 60 and width 16 cover pixels
    // 52 to 67.
    return QRect(QPoint(centre - w / 2, 0), QPoint(centre + w / 2 - 1, m_bitmaps[ThumbNormal].height() - 1));
}

int CSliderCtrlEx::PosFromPoint(int x, int) const
{
    const int track = TrackRight() - TrackLeft();
    if (track == 0)
        return m_nMin;
    // The result is not clamped: a point beyond the track gives a position outside the range,
    // which SetPos brings back.
    return int(double((x - TrackLeft()) * (m_nMax - m_nMin)) / track + m_nMin);
}

void CSliderCtrlEx::DrawWnd(QPainter& dc)
{
    CPainter painter(&dc);
    const QRect thumb = GetThumbRect();
    const COLORREF key = GetSkinColor(2);
    if (thumb.left() != 0)
        painter.TileHorz(m_bitmaps[Channel], QRect(0, 0, ThumbCentre(), height()), QRect(), 0xFF00FF);
    int index = ThumbNormal;
    if (!isEnabled())
        index = ThumbDisabled;
    if (IsPressed())
        index = ThumbPressed;
    else if (m_bThumbHovered)
        index = ThumbHover;
    const QPixmap& bitmap = m_bitmaps[index];
    const QRect face(QPoint(m_rcThumbMargin.left(), m_rcThumbMargin.top()),
                     QPoint(bitmap.width() - (m_rcThumbMargin.right() - m_rcThumbMargin.left()) - 1,
                            bitmap.height() - (m_rcThumbMargin.bottom() - m_rcThumbMargin.top()) - 1));
    painter.DrawTransparent(bitmap, face, key, thumb);
}

void CSliderCtrlEx::OnMouseLeave()
{
    m_bThumbHovered = false;
    CBaseWnd::OnMouseLeave();
}

void CSliderCtrlEx::mousePressEvent(QMouseEvent* event)
{
    // The press moves the thumb without emitting HScroll here; that signal comes from moves while
    // pressed.
    if (event->button() == Qt::LeftButton)
        SetPos(PosFromPoint(event->position().toPoint().x(), event->position().toPoint().y()));
    CBaseWnd::mousePressEvent(event);
}

void CSliderCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    CBaseWnd::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    const bool over = GetThumbRect().contains(point);
    // Repaints only when the pointer crosses the thumb's border, not on every move.
    if (over != m_bThumbHovered) {
        m_bThumbHovered = over;
        update();
    }
    if (IsPressed()) {
        SetPos(PosFromPoint(point.x(), point.y()));
        if (GetNotifyWnd())
            emit HScroll(SB_THUMBTRACK, m_nPos);
    }
}
