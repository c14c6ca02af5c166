#include "CMFCRibbonDateTime.h"
#include "CMFCRibbonDateTimeCtrl.h"

CMFCRibbonDateTime::CMFCRibbonDateTime(int id, int width) : m_nID(id), m_nWidth(width) {}

QWidget* CMFCRibbonDateTime::CreateEdit(QWidget* parent)
{
    auto* ctrl = new CMFCRibbonDateTimeCtrl(this, parent);
    ctrl->setObjectName(QString::number(m_nID));
    ctrl->setFixedWidth(m_nWidth);
    return ctrl;
}
