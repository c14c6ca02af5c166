#pragma once
// The date seal composer's view: the seal picture with a text box over it in which the date text
// is drawn, turned by an angle and, on request, without a background of its own. The user moves
// the box, pulls its edges and corners, or draws a new one; every change goes to the parent's
// handle as WM_BADGEVIEW_RECTCHANGED. RenderDateSeal draws the text into the picture itself and
// saves it as a BMP file.
//
// The box never gets smaller than 10 x 10 by pulling or drawing, and its centre never leaves the
// view, so some of it always stays on the picture.
#include "WndMessages.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class CBadgeView : public QWidget {
    Q_OBJECT
public:
    // wParam: BadgeRect* in the view's coordinates, valid during the call, which the receiver
    // may normalise in place; lParam 0.
    enum { WM_BADGEVIEW_RECTCHANGED = 0x867 };
    // Where a press lands: an edge, a corner, inside the box or elsewhere.
    enum Zone { Top = 1, Left, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Inside, Outside };

    // A box by its four edges, right and bottom excluded.
    struct BadgeRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
        bool IsEmpty() const { return right <= left || bottom <= top; }
        bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
        BadgeRect Normalized() const;
        BadgeRect Shifted(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
        bool operator==(const BadgeRect& o) const
        {
            return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
        }
    };

    explicit CBadgeView(QWidget* parent = nullptr);

    // The handle WM_BADGEVIEW_RECTCHANGED goes to; 0 sends nothing.
    void SetNotifyHandle(WndHandle handle) { m_hNotify = handle; }

    void SetBadge(const BadgeRect& box, int angle, const QString& text);
    // Shows the picture of the file; a file that does not load leaves only the background.
    void SetPicture(const QString& path);
    void SetTransparent(bool transparent);
    // The font's face and logical height (negative: the characters' height in pixels).
    void SetTextFont(const QString& faceName, int height);
    // The picture with the text drawn into the mapped box, saved as a BMP file in the private
    // temporary folder; its path, or empty without a picture or when it cannot be written.
    QString RenderDateSeal();

    const BadgeRect& TextBox() const { return m_rcText; }
    const QFont& TextFont() const { return m_font; }
    bool HasPicture() const { return !m_picture.isNull(); }

    // The rules, without a window.
    static Zone HitTest(const BadgeRect& box, const QPoint& pt);
    // Not empty and at least 10 x 10.
    static bool PassesSizeTest(const BadgeRect& box);
    // Client and box not empty, the box's centre inside the client.
    static bool PassesCentreTest(const BadgeRect& box, const QSize& client);
    // Where a picture of that size lies in a view of that size (centred 10 pixels up and left of
    // the middle, odd sides one pixel longer).
    static BadgeRect PicturePlace(const QSize& client, const QSize& picture);
    // The text in black on white, one line in the font, turned counter-clockwise by the angle in
    // degrees (smooth), grown to hold the turned text, its uncovered corners white.
    static QImage MakeTextImage(const QString& text, const QFont& font, int angle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Notify(BadgeRect box);
    void UpdateCursor(const QPoint& pt);
    void DrawPictureLayer();
    // The turned text centred on the box's centre, clipped to the box, into painter's target.
    void DrawText(QPainter& painter, const BadgeRect& box, int inset) const;

    WndHandle m_hNotify = 0;
    QFont m_font;
    bool m_bTransparent = false;
    QColor m_clrBack{225, 225, 225};
    int m_nAngle = 0;
    QString m_strText;
    BadgeRect m_rcText;
    BadgeRect m_rcTrack;
    BadgeRect m_rcSaved;
    QPoint m_ptDown;
    QPoint m_ptLast;
    QPoint m_ptOffset;
    Zone m_nHandle = Outside;
    bool m_bDown = false;
    bool m_bMoving = false;
    bool m_bSizing = false;
    QImage m_picture;
    QPixmap m_layerPicture;
};
