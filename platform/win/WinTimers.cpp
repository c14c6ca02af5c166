#include "WinTimers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <memory>
#include <unordered_map>

namespace {

// One per thread that sets timers: Qt's own timer ids serve as the ids, and killing a timer is a
// killTimer call, safe also from inside its own callback.
class CTimerHost : public QObject {
public:
    using QObject::QObject;

    std::unordered_map<int, TimerProc> m_procs;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        auto it = m_procs.find(event->timerId());
        if (it == m_procs.end())
            return;
        // A copy: the callback may kill its own timer and so erase the entry.
        TimerProc proc = it->second;
        proc(static_cast<unsigned int>(event->timerId()));
    }
};

// The main thread's host is a child of the application object and goes with it (the pointer is
// cleared then, so that a timer killed later, at exit, finds no host); a worker thread's host
// goes when the thread ends. The pointer is a plain one: it must stay readable during exit.
thread_local CTimerHost* t_host = nullptr;
thread_local std::unique_ptr<CTimerHost> t_ownedHost;

CTimerHost* Host(bool create)
{
    if (!t_host && create) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        if (app->thread() == QThread::currentThread()) {
            t_host = new CTimerHost(app);
            QObject::connect(t_host, &QObject::destroyed, [] { t_host = nullptr; });
        } else {
            t_ownedHost = std::make_unique<CTimerHost>();
            t_host = t_ownedHost.get();
        }
    }
    return t_host;
}

} // namespace

unsigned int SetTimer(unsigned int intervalMs, TimerProc proc)
{
    CTimerHost* host = Host(true);
    if (!host || !proc)
        return 0;
    const int id = host->startTimer(static_cast<int>(intervalMs), Qt::PreciseTimer);
    if (id <= 0)
        return 0;
    host->m_procs[id] = std::move(proc);
    return static_cast<unsigned int>(id);
}

bool KillTimer(unsigned int id)
{
    CTimerHost* host = Host(false);
    if (!host || id == 0 || host->m_procs.erase(static_cast<int>(id)) == 0)
        return false;
    host->killTimer(static_cast<int>(id));
    return true;
}

unsigned int GetTimerInterval(unsigned int id)
{
    CTimerHost* host = Host(false);
    if (!host || id == 0 || host->m_procs.count(static_cast<int>(id)) == 0)
        return 0;
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(host->thread());
    if (!dispatcher)
        return 0;
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(host))
        if (timer.timerId == static_cast<int>(id))
            return static_cast<unsigned int>(timer.interval);
    return 0;
}
