#pragma once
// The advertisement strip at the top of the main window: one player filling the frame, showing
// the advertisement the main window picks. It shows no context menu.
#include "CShockwaveFlash.h"

#include <QWidget>

class CFlashFrame : public QWidget {
    Q_OBJECT
public:
    explicit CFlashFrame(QWidget* parent = nullptr);

    // False for an empty path or a file the player refuses (what was shown stays).
    bool LoadMovie(const QString& path);
    // Starts playing once; a movie loaded later plays by itself.
    bool Play();
    bool IsMovieLoaded() const { return m_bMovieLoaded; }
    CShockwaveFlash& Player() { return m_wndFlash; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CShockwaveFlash m_wndFlash;
    int m_nPlayState = 0;
    bool m_bMovieLoaded = false;
};
