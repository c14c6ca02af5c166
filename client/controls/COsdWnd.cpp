/*
 * Paints the window title as one centred line and passes focus to the parent, if there is one,
 * after the base class has handled it.
 */
#include "COsdWnd.h"
#include "SkinFonts.h"
#include <QPainter>

void COsdWnd::DrawWnd(QPainter& dc)
{
    dc.fillRect(rect(), QColor(16, 0, 16));
    dc.setFont(SkinFont(QStringLiteral("Arial"), 18));
    dc.setPen(QColor(0, 255, 0));
    dc.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, windowTitle());
}

void COsdWnd::focusInEvent(QFocusEvent* event)
{
    CBaseWnd::focusInEvent(event);
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}
