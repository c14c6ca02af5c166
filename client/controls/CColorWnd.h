#pragma once
// Colour strip for picking the skin's base colour: a hue strip (mode 0x100) or a luminance strip
// of one hue (mode 0x200), with a white marker over the current value. Pressing or dragging on it
// sends WM_COLORWND_PICK with its id to the parent, which reads the colour itself.
#include "CBaseWnd.h"

class CColorWnd : public CBaseWnd {
    Q_OBJECT
public:
    enum : quint32 { ModeHue = 0x100, ModeLuminance = 0x200 };

    using CBaseWnd::CBaseWnd;

    void SetMode(quint32 mode) { m_dwMode = mode; update(); }
    void SetHue(quint16 hue) { m_wHue = hue; update(); }

    // Hue, luminance and saturation of the strip's column x (0..width-1).
    static void ColumnHLS(quint32 mode, int x, int width, quint16 hue, int& h, int& l, int& s);

signals:
    void ColorPick(unsigned int message, int id);

protected:
    void DrawWnd(QPainter& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Pick(const QPoint& point);

    quint32 m_dwMode = 0;
    quint16 m_wHue = 0;
};
