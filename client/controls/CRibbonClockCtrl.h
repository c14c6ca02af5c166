#pragma once
// The edit window of the compose window's clock field, covered entirely by a digital clock
// (child 9998, light blue on green segments). It shows no context menu.
#include "CDigitalClock.h"

class CRibbonClockCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CRibbonClockCtrl(QWidget* parent = nullptr);

    void SetTime(int hour, int minute, int second) { m_clock.SetTime(hour, minute, second); }
    CDigitalClock& Clock() { return m_clock; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDigitalClock m_clock;
};
