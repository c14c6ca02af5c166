/*
 * Paints a strip column by column from ColumnHLS and reports presses and drags through ColorPick.
 * The signal carries the control's id but no position or colour.
 */
#include "CColorWnd.h"
#include "CColor.h"
#include <QMouseEvent>
#include <QPainter>

void CColorWnd::ColumnHLS(quint32 mode, int x, int width, quint16 hue, int& h, int& l, int& s)
{
    if (mode & ModeHue) {
        // The strip starts at hue 26 and wraps: at width 240, column 214 has hue 240 and column
        // 215 has hue 1.
        h = x * 240 / width + 26;
        if (h > 240)
            h -= 240;
        const int half = qMax(1, width / 2);
        // Luminance climbs from 113 to 168 at the middle and falls again; half is at least 1 so
        // that a width of 1 does not divide by zero.
        l = x < width / 2 ? 113 + x * 55 / half : 168 - (x - width / 2) * 55 / half;
        s = 240;
    } else {
        h = hue;
        l = 240 - x * 97 / width;
        s = 233;
    }
}

void CColorWnd::DrawWnd(QPainter& dc)
{
    // Without a mode there is nothing to pick from: the strip stays the parent's background.
    if (!(m_dwMode & (ModeHue | ModeLuminance)) || width() == 0)
        return;
    quint16 hue = 0, luminance = 0, saturation = 0;
    CColor::RGBToHLS(GetSkinColor(0), hue, luminance, saturation);
    const quint32 mode = (m_dwMode & ModeHue) ? ModeHue : ModeLuminance;
    for (int x = 0; x < width(); ++x) {
        int h, l, s;
        ColumnHLS(mode, x, width(), m_wHue, h, l, s);
        dc.fillRect(QRect(x, 0, 2, height()), ToQColor(CColor::HLSToRGB(quint16(h), quint16(l), quint16(s))));
        // The marker sits left of the matching column, where later columns do not paint over it.
        const bool current = mode == ModeHue ? h == hue + 1 : l == luminance + 1;
        if (current)
            dc.fillRect(QRect(x - 6, 0, 3, 2), Qt::white);
    }
}

void CColorWnd::Pick(const QPoint& point)
{
    if (parentWidget() && rect().contains(point))
        emit ColorPick(WM_COLORWND_PICK, GetDlgCtrlID());
}

void CColorWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Pick(event->position().toPoint());
    CBaseWnd::mousePressEvent(event);
}

void CColorWnd::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves also arrive without a button held.
    if (IsPressed())
        Pick(event->position().toPoint());
    CBaseWnd::mouseMoveEvent(event);
}
