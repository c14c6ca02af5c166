#include "TestPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs)
{
    // A short timer wakes the waiting loop so that pred is checked even when nothing else happens.
    QTimer tick;
    tick.start(2);
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() >= timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void PumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    PumpUntil([&clock, ms] { return clock.elapsed() >= ms; }, ms + 1000);
}
