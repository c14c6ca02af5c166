#include "CMFCRibbonDateTime.h"
#include "CMFCRibbonDateTimeCtrl.h"

CMFCRibbonDateTime::CMFCRibbonDateTime(int id, int width) : m_nID(id), m_nWidth(width) {}

QWidget* CMFCRibbonDateTime::CreateEdit(QWidget* parent)
{
    auto* ctrl = new CMFCRibbonDateTimeCtrl(this, parent);
    ctrl->setObjectName(QString::number(m_nID));
    ctrl->setFixedWidth(m_nWidth);
    m_pCtrl = ctrl;
    return ctrl;
}

void CMFCRibbonDateTime::SetTime(const QDateTime& time)
{
    m_time = time;
    // A value the picker did not show would be saved again unseen: a reopened draft's time, for
    // one, must be the time its window shows.
    if (m_pCtrl && m_pCtrl->Picker().dateTime() != time)
        m_pCtrl->Picker().setDateTime(time);
}
