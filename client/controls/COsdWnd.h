#pragma once
// On-screen text: green text centred on a near-black ground; it never keeps the keyboard focus.
#include "CBaseWnd.h"

class COsdWnd : public CBaseWnd {
    Q_OBJECT
public:
    using CBaseWnd::CBaseWnd;

protected:
    void DrawWnd(QPainter& dc) override;
    void focusInEvent(QFocusEvent* event) override;
};
