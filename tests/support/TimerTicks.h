#pragma once
// Counts the ticks of a timer the code under test runs on the test thread (a window-less timer of
// WinTimers or an object's own startTimer), so that a test waits for the ticks themselves rather
// than for a span of time a loaded machine may not give them: "three ticks went by and nothing
// was sent" holds on any machine, "three seconds went by" does not.
#include <QObject>

#include <functional>

class TimerTicks : public QObject {
public:
    // Counts every tick of the timer whose id timerId() gives when the tick comes (an id of 0
    // counts nothing), from now until this object goes.
    explicit TimerTicks(std::function<unsigned int()> timerId);
    ~TimerTicks() override;

    int Count() const { return m_count; }
    // Runs the event loop until the count has grown by n from what it is now; false when the
    // ticks did not come within timeoutMs (a timer stopped, never one merely late).
    bool WaitFor(int n, int timeoutMs = 30000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<unsigned int()> m_timerId;
    int m_count = 0;
};
