#pragma once
// Blinks a tray icon through the images of a group icon, each shown for the frame delay, round
// and round, until the animator is destroyed; then the icon and tip it found are put back. Runs on
// a timer of the user-interface thread, so nothing touches the icon from another thread.
#include "CIconGroup.h"
#include <QIcon>
#include <QString>
#include <QTimer>

class CTrayIcon;

class CTrayIconAnimator {
public:
    // Saves the tray's icon and tip and shows the animation's tip at once.
    CTrayIconAnimator(CTrayIcon* trayIcon, int groupId, const QString& tip);
    ~CTrayIconAnimator();

    void Start(int frameDelayMs);
    int GetFrameDelay() const { return m_nDelay; }

private:
    void ShowNextFrame();

    CTrayIcon* m_pTrayIcon;
    QIcon m_hSavedIcon;
    QString m_strSavedTip;
    QString m_strTip;
    CIconGroup m_iconGroup;
    QTimer m_timer;
    int m_nFrame = 0;
    int m_nDelay = 0;
};
