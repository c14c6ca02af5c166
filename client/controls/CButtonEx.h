#pragma once
// Push or check button drawn from one bitmap per state (normal, hovered, pressed or checked,
// disabled), optionally cut from a sprite sheet by a source rectangle, which also gives the
// button its size. A release over the button itself reports BN_CLICKED to the notify window.
#include "CBaseWnd.h"

class CButtonEx : public CBaseWnd {
    Q_OBJECT
public:
    enum : quint32 {
        FlagMaskRegion = 0x40000,
        FlagCheckBox = 0x80000,
    };
    enum State { StateNormal = 1, StateHover = 2, StatePressed = 3, StateDisabled = 4 };

    explicit CButtonEx(QWidget* parent = nullptr);

    // The colour argument is not used; the source rectangle is left, top, right, bottom.
    bool SetBitmaps(int normal, int hover, int pressed, int disabled, int mask, COLORREF color, int left, int top,
                    int right, int bottom);
    int GetCheck() const { return m_bChecked ? 1 : 0; }
    void SetCheck(int check);
    int DrawnState() const { return m_nState; }

    void Redraw() override;

protected:
    void DrawWnd(QPainter& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Reload();
    QRect Face() const;

    QPixmap m_bitmaps[5];
    int m_nBitmapIds[5] = {0, 0, 0, 0, 0};
    QRect m_rcSource;
    int m_nState = StateNormal;
    bool m_bChecked = false;
};
