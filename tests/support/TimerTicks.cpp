#include "TimerTicks.h"

#include "TestPump.h"

#include <QCoreApplication>
#include <QTimerEvent>

TimerTicks::TimerTicks(std::function<unsigned int()> timerId) : m_timerId(std::move(timerId))
{
    // A filter on the application sees every event of the thread's objects before they do: the
    // tick is counted as it is handed to the timer's owner.
    QCoreApplication::instance()->installEventFilter(this);
}

TimerTicks::~TimerTicks()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TimerTicks::WaitFor(int n, int timeoutMs)
{
    const int target = m_count + n;
    return PumpUntil([this, target] { return m_count >= target; }, timeoutMs);
}

bool TimerTicks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Timer) {
        const unsigned int id = m_timerId();
        if (id != 0 && static_cast<QTimerEvent*>(event)->timerId() == int(id))
            ++m_count;
    }
    return QObject::eventFilter(watched, event);
}
