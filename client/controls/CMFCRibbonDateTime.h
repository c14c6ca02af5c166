#pragma once
// A date-time field of the compose window's command bar (ids 1167 and 1168, width 150): keeps the
// picked moment, which its owner reads and writes. Storing a value does not change what the
// picker shows; picking changes the value at once.
#include <QDateTime>
#include <QString>

class QWidget;

class CMFCRibbonDateTime {
public:
    CMFCRibbonDateTime(int id, int width);

    // The picker, set to the current local time, which also becomes the value.
    QWidget* CreateEdit(QWidget* parent);
    QDateTime GetTime() const { return m_time; }
    void SetTime(const QDateTime& time) { m_time = time; }
    int GetID() const { return m_nID; }

private:
    int m_nID;
    int m_nWidth;
    QDateTime m_time = QDateTime::fromSecsSinceEpoch(0);
};
