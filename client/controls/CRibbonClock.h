#pragma once
// A clock field of the compose window's command bar (id 1227, width 120): its window is made by
// CreateEdit, and SetTime reaches the clock only once that window exists.
#include <QPointer>
#include <QString>

class CRibbonClockCtrl;
class QWidget;

class CRibbonClock {
public:
    CRibbonClock(int id, int width);

    QWidget* CreateEdit(QWidget* parent);
    void SetTime(int hour, int minute, int second);
    int GetID() const { return m_nID; }
    int GetWidth() const { return m_nWidth; }

private:
    int m_nID;
    int m_nWidth;
    QPointer<CRibbonClockCtrl> m_pClockCtrl;
};
