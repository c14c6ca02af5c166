/*
 * Holds an id and a width until CreateEdit builds the control from them, then forwards times to it
 * for as long as it exists.
 */
#include "CRibbonClock.h"
#include "CRibbonClockCtrl.h"

CRibbonClock::CRibbonClock(int id, int width) : m_nID(id), m_nWidth(width) {}

QWidget* CRibbonClock::CreateEdit(QWidget* parent)
{
    m_pClockCtrl = new CRibbonClockCtrl(parent);
    m_pClockCtrl->setObjectName(QString::number(m_nID));
    m_pClockCtrl->setFixedWidth(m_nWidth);
    return m_pClockCtrl;
}

void CRibbonClock::SetTime(int hour, int minute, int second)
{
    if (m_pClockCtrl)
        m_pClockCtrl->SetTime(hour, minute, second);
}
