/*
 * Stretches one player over the whole strip, loads movies into it and starts it at most once.
 */
#include "CFlashFrame.h"

#include <QPalette>
#include <QResizeEvent>

namespace {
constexpr int kPlaying = 2;
}

CFlashFrame::CFlashFrame(QWidget* parent) : QWidget(parent), m_wndFlash(this)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Until a movie is loaded the strip is the player's empty stage: white.
    QPalette stage = palette();
    stage.setColor(QPalette::Window, Qt::white);
    setPalette(stage);
    setAutoFillBackground(true);
    m_wndFlash.setContextMenuPolicy(Qt::PreventContextMenu);
    // No size yet, so the white stage shows until resizeEvent stretches the player over it.
    m_wndFlash.setGeometry(0, 0, 0, 0);
    m_wndFlash.show();
}

bool CFlashFrame::LoadMovie(const QString& path)
{
    if (path.isEmpty() || !m_wndFlash.LoadMovie(0, path))
        return false;
    // Never cleared: a later load that fails returns above, and the flag still stands for the
    // earlier movie.
    m_bMovieLoaded = true;
    return true;
}

bool CFlashFrame::Play()
{
    if (m_nPlayState != kPlaying) {
        m_wndFlash.Play();
        m_nPlayState = kPlaying;
    }
    return true;
}

void CFlashFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_wndFlash.resize(event->size());
}
