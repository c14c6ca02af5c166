/*
 * Starts the picker and its owning field at the same current moment and keeps the picker stretched
 * over the whole window.
 */
#include "CMFCRibbonDateTimeCtrl.h"
#include "CMFCRibbonDateTime.h"

CMFCRibbonDateTimeCtrl::CMFCRibbonDateTimeCtrl(CMFCRibbonDateTime* owner, QWidget* parent)
    : QWidget(parent), m_dateTime(owner, this)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_dateTime.setObjectName(QStringLiteral("9999"));
    const QDateTime now = QDateTime::currentDateTime();
    m_dateTime.setDateTime(now);
    owner->SetTime(now);
}

void CMFCRibbonDateTimeCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picker overhangs on every side, so its outer edge is clipped: at width 150 it spans from
    // -1 to 153.
    m_dateTime.setGeometry(-1, -1, width() + 4, height() + 6);
}
