/*
 * Borrows a tray icon for its own lifetime: the constructor saves its look, the timer steps
 * through the frames and the destructor restores it, so the CTrayIcon must outlive the animator.
 */
#include "CTrayIconAnimator.h"
#include "CTrayIcon.h"

CTrayIconAnimator::CTrayIconAnimator(CTrayIcon* trayIcon, int groupId, const QString& tip)
    : m_pTrayIcon(trayIcon), m_strTip(tip)
{
    m_iconGroup.Load(groupId);
    // Must come before SetTip, which overwrites the tip that GetIconAndTip returns.
    m_pTrayIcon->GetIconAndTip(m_hSavedIcon, m_strSavedTip);
    m_pTrayIcon->SetTip(m_strTip);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ShowNextFrame(); });
}

CTrayIconAnimator::~CTrayIconAnimator()
{
    m_timer.stop();
    m_pTrayIcon->SetIconAndTip(m_hSavedIcon, m_strSavedTip);
}

void CTrayIconAnimator::Start(int frameDelayMs)
{
    m_nDelay = frameDelayMs;
    m_nFrame = 0;
    // The timer first fires after a full delay, so frame 0 is shown here.
    ShowNextFrame();
    m_timer.start(frameDelayMs);
}

void CTrayIconAnimator::ShowNextFrame()
{
    // An empty group animates nothing; the timer only waits for the end.
    if (m_iconGroup.GetCount() == 0)
        return;
    m_pTrayIcon->SetIcon(m_iconGroup.GetIcon(m_nFrame));
    // Three images give the order 0, 1, 2, 0.
    m_nFrame = (m_nFrame + 1) % m_iconGroup.GetCount();
}
