#pragma once
// A date-time field of the compose window's command bar (ids 1167 and 1168, width 150): keeps the
// picked moment, which its owner reads and writes. The picker always shows the value: storing a
// value moves the picker to it, picking changes the value at once.
#include <QDateTime>
#include <QPointer>
#include <QString>

class CMFCRibbonDateTimeCtrl;
class QWidget;

class CMFCRibbonDateTime {
public:
    CMFCRibbonDateTime(int id, int width);

    // The picker, set to the current local time, which also becomes the value.
    QWidget* CreateEdit(QWidget* parent);
    QDateTime GetTime() const { return m_time; }
    void SetTime(const QDateTime& time);
    int GetID() const { return m_nID; }

private:
    int m_nID;
    int m_nWidth;
    QDateTime m_time = QDateTime::fromSecsSinceEpoch(0);
    // The picker once made; it belongs to the bar that shows it.
    QPointer<CMFCRibbonDateTimeCtrl> m_pCtrl;
};
