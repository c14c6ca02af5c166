#pragma once
// Picture panel: one bitmap (copied, or keyed with flag 0x2), a bitmap tiled down (0x10000), a
// left cap, tiled middle and right cap (0x20000), or its window text as a caption (0x40000). With
// resize edges it shows the size cursors at those borders of the panel.
#include "CBaseWnd.h"

class CStaticEx : public CBaseWnd {
    Q_OBJECT
public:
    enum : quint32 {
        FlagTileVert = 0x10000,
        FlagThreePieces = 0x20000,
        FlagCaption = 0x40000,
        FlagResize = 0x100000,
    };
    enum Edge { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };
    // Hit codes of the border zones.
    enum Hit {
        HitNowhere = 0, HitClient = 1, HitLeft = 10, HitRight = 11, HitTop = 12, HitTopLeft = 13, HitTopRight = 14,
        HitBottom = 15, HitBottomLeft = 16, HitBottomRight = 17,
    };

    explicit CStaticEx(QWidget* parent = nullptr);

    bool SetBitmaps(int first, int second = 0, int third = 0);
    void EnableResize(int edges, QWidget* target = nullptr);
    int HitTestEdges(const QPoint& point) const;
    // The cursor the panel shows for a hit code.
    static Qt::CursorShape CursorForHit(int hit);

    void Redraw() override;

protected:
    void DrawWnd(QPainter& dc) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Reload();

    QPixmap m_bitmaps[3];
    int m_nBitmapIds[3] = {0, 0, 0};
    int m_nEdges = 0;
    QWidget* m_pTarget = nullptr;
};
