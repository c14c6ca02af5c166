#pragma once
// Horizontal slider drawn from skin bitmaps: the channel tiled up to the thumb, the thumb in its
// normal, hovered, pressed or disabled picture. A click jumps the thumb; dragging it reports
// SB_THUMBTRACK with the clamped position to the notify window.
#include "CBaseWnd.h"
#include <QMargins>

class CSliderCtrlEx : public CBaseWnd {
    Q_OBJECT
public:
    explicit CSliderCtrlEx(QWidget* parent = nullptr);

    bool SetBitmaps(int thumbNormal, int thumbHover, int thumbPressed, int thumbDisabled, int channel);
    void SetRange(int minimum, int maximum, bool redraw);
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    // Thumb margin: origin of the thumb's face in its bitmaps, and (right - left, bottom - top)
    // taken off their size. Track margin: left and right inset the track.
    void SetMargins(const QMargins& thumbMargin, const QMargins& trackMargin);

    QRect GetThumbRect() const;
    int PosFromPoint(int x, int y) const;

protected:
    void DrawWnd(QPainter& dc) override;
    void OnMouseLeave() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int ThumbWidth() const;
    int TrackLeft() const;
    int TrackRight() const;
    int ThumbCentre() const;

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    QPixmap m_bitmaps[5];
    int m_nBitmapIds[5] = {0, 0, 0, 0, 0};
    QMargins m_rcThumbMargin;
    QMargins m_rcTrackMargin;
    bool m_bThumbHovered = false;
};
