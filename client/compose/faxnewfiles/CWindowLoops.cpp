#include "CWindowLoops.h"

#include <QWidget>

CWindowLoops::CWindowLoops(QWidget* window)
    : QObject(window)
    , m_pWindow(window)
{
}

CWindowLoops* CWindowLoops::Find(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window ? window->findChild<CWindowLoops*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CWindowLoops::IsRunning(const QWidget* widget)
{
    const CWindowLoops* loops = Find(widget);
    return loops && loops->m_nRunning > 0;
}

void CWindowLoops::Stop()
{
    if (m_bStop.exchange(true))
        return;
    emit Stopping();
}

void CWindowLoops::Close(bool bFree)
{
    m_bClosed = true;
    m_bFree = m_bFree || bFree;
    Stop();
}

CWindowLoops::Guard::Guard(QWidget* widget)
    : m_loops(Find(widget))
{
    if (!m_loops)
        m_loops = new CWindowLoops(widget->window());
    ++m_loops->m_nRunning;
}

CWindowLoops::Guard::~Guard()
{
    if (--m_loops->m_nRunning > 0)
        return;
    // Freed from the event loop this one returns to, once whatever called it has returned too.
    if (m_loops->m_bFree) {
        m_loops->m_pWindow->deleteLater();
        return;
    }
    // A stop ends with the work it stopped: the window's next loop starts afresh.
    m_loops->m_bClosed = false;
    m_loops->m_bStop = false;
}
