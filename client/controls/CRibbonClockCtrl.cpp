#include "CRibbonClockCtrl.h"

CRibbonClockCtrl::CRibbonClockCtrl(QWidget* parent) : QWidget(parent), m_clock(this)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_clock.setObjectName(QStringLiteral("9998"));
    m_clock.setContextMenuPolicy(Qt::PreventContextMenu);
    m_clock.SetBkColor(QColor(191, 219, 255));
    m_clock.SetColor(QColor(64, 166, 10));
}

void CRibbonClockCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Over the host's border as well: one pixel more on each side across, two down.
    m_clock.setGeometry(-1, -1, width() + 2, height() + 4);
}
