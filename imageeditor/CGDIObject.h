#pragma once
// An object placed over the page in the view's client coordinates: its rectangle (not kept
// normalised), the state of the gesture that creates, moves or resizes it, and the hit tests of
// its eight handles.
#include <QRect>

class QPainter;

class CGDIObject {
public:
    // Handle kinds of the last hit test.
    enum Handle { None = 0, TopLeft = 1, Top = 2, TopRight = 3, Left = 4, BottomLeft = 5, Right = 6, BottomRight = 7,
                  Bottom = 8, Inside = 11 };

    CGDIObject() = default;
    virtual ~CGDIObject() = default;
    CGDIObject(const CGDIObject&) = delete;
    CGDIObject& operator=(const CGDIObject&) = delete;

    virtual void Draw(QPainter& painter) = 0;
    void OnButtonDown(int x, int y);
    void OnButtonUp(int x, int y);
    void OnMouseMove(int x, int y);
    virtual bool IsText() const { return false; }
    // Shifts the rectangle so that its rounded centre lands on the point.
    void CenterOn(int x, int y);
    // The point lies in the rectangle grown by dx and dy (edges in either order).
    bool HitInside(int x, int y, int dx, int dy) const;
    // The handle under the point (stored as the handle kind): 1 inside, 2 top or bottom edge, 3 left
    // or right edge, 4 and 5 the two diagonals of the corners, 0 none.
    int HitHandle(int x, int y, int dx, int dy);

    bool m_bSelected = false;
    bool m_bVisible = true;
    bool m_bMoving = false;
    bool m_bResizing = false;
    bool m_bCreating = true;
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int m_nStartX = 0, m_nStartY = 0;
    int m_nLastX = 0, m_nLastY = 0;
    int m_nHandle = None;
};
