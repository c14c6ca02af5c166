#include "WndMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class CMsgTargetContext;

namespace {

// One message waiting for its target's thread. A blocking sender waits on it until done.
struct QueuedMsg {
    unsigned int msg;
    WParam wParam;
    LParam lParam;
    LResult result = 0;
    bool done = false;
};

struct Target {
    MsgHandler handler;
    CMsgTargetContext* context;   // lives on the target's thread; deleting it ends the registration
    std::thread::id thread;
    std::deque<std::shared_ptr<QueuedMsg>> queue;
};

// Everything below is guarded by g_mutex. Messages cross threads through g_targets' queues, never
// through data handed to Qt, so every hand-over is ordered by this one mutex.
std::mutex g_mutex;
std::condition_variable g_done;
std::unordered_map<WndHandle, Target> g_targets;
WndHandle g_lastHandle = 0;

// Removes a registration with g_mutex held and releases senders still waiting on it.
void RemoveLocked(std::unordered_map<WndHandle, Target>::iterator it)
{
    for (const auto& queued : it->second.queue)
        queued->done = true;
    g_targets.erase(it);
    g_done.notify_all();
}

} // namespace

// The target's anchor in Qt's event loop: queued messages are delivered through it, and its
// destruction (with the owner, or by UnregisterMsgTarget) ends the registration.
class CMsgTargetContext : public QObject {
    Q_OBJECT
public:
    CMsgTargetContext(WndHandle handle, QObject* owner) : QObject(owner), m_handle(handle) {}
    ~CMsgTargetContext() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_targets.find(m_handle);
        if (it != g_targets.end() && it->second.context == this)
            RemoveLocked(it);
    }

    Q_INVOKABLE void Drain()
    {
        // A handler may end the registration and so delete this object: only the copied
        // handle is used once a handler has run.
        const WndHandle handle = m_handle;
        std::unique_lock<std::mutex> lock(g_mutex);
        for (;;) {
            auto it = g_targets.find(handle);
            if (it == g_targets.end() || it->second.queue.empty())
                return;
            std::shared_ptr<QueuedMsg> queued = it->second.queue.front();
            it->second.queue.pop_front();
            MsgHandler handler = it->second.handler;
            lock.unlock();
            const LResult result = handler(queued->msg, queued->wParam, queued->lParam);
            lock.lock();
            queued->result = result;
            queued->done = true;
            g_done.notify_all();
        }
    }

private:
    const WndHandle m_handle;
};

WndHandle RegisterMsgTarget(QObject* owner, MsgHandler handler)
{
    if (!handler)
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    const WndHandle handle = ++g_lastHandle;
    auto* context = new CMsgTargetContext(handle, owner);
    g_targets.emplace(handle, Target{std::move(handler), context, std::this_thread::get_id(), {}});
    return handle;
}

bool UnregisterMsgTarget(WndHandle handle)
{
    CMsgTargetContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_targets.find(handle);
        if (it == g_targets.end())
            return false;
        context = it->second.context;
        RemoveLocked(it);
    }
    // The context belongs to the target's thread; from there it can go at once.
    if (context->thread() == QThread::currentThread())
        delete context;
    else
        context->deleteLater();
    return true;
}

bool IsWindow(WndHandle handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return handle != 0 && g_targets.count(handle) != 0;
}

LResult SendMessage(WndHandle handle, unsigned int msg, WParam wParam, LParam lParam)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    auto it = g_targets.find(handle);
    if (it == g_targets.end())
        return 0;
    if (it->second.thread == std::this_thread::get_id()) {
        MsgHandler handler = it->second.handler;
        lock.unlock();
        return handler(msg, wParam, lParam);
    }
    auto queued = std::make_shared<QueuedMsg>(QueuedMsg{msg, wParam, lParam});
    it->second.queue.push_back(queued);
    // Posted with g_mutex held: the context cannot be destroyed meanwhile (its destructor takes
    // the mutex first), and the drain on the other side is ordered after this push.
    QMetaObject::invokeMethod(it->second.context, "Drain", Qt::QueuedConnection);
    g_done.wait(lock, [&queued] { return queued->done; });
    return queued->result;
}

bool PostMessage(WndHandle handle, unsigned int msg, WParam wParam, LParam lParam)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_targets.find(handle);
    if (it == g_targets.end())
        return false;
    it->second.queue.push_back(std::make_shared<QueuedMsg>(QueuedMsg{msg, wParam, lParam}));
    QMetaObject::invokeMethod(it->second.context, "Drain", Qt::QueuedConnection);
    return true;
}

#include "WndMessages.moc"
