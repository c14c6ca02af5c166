/*
 * A flag under a mutex: Set raises it and wakes waiters, and a successful Wait on an auto-reset
 * event lowers it again. Sets are not counted, so two before a Wait let one through.
 */
#include "CEvent.h"

#include <chrono>

CEvent::CEvent(bool manualReset, bool initiallySet)
    : m_manualReset(manualReset), m_set(initiallySet)
{
}

void CEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    if (m_manualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeoutMs < 0)
        m_cond.wait(lock, [this] { return m_set; });
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; }))
        return false;
    // Still under the mutex, so two waiters cannot take one Set.
    if (!m_manualReset)
        m_set = false;
    return true;
}
