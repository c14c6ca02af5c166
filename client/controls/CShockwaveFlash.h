#pragma once
// The banner's player: shows a still image or plays an animated image (GIF, animated PNG),
// scaled to show the whole picture. Flash movies are never played: a Flash file shows the
// banner's placeholder picture instead. It shows no context menu.
#include <QMovie>
#include <QPixmap>
#include <QWidget>
#include <memory>

class CShockwaveFlash : public QWidget {
    Q_OBJECT
public:
    explicit CShockwaveFlash(QWidget* parent = nullptr);

    // False for a file that is neither a readable image nor a Flash movie, and for a picture
    // larger than a page may be (PageSizeBound) or that does not tell its size.
    bool LoadMovie(int layer, const QString& path);
    void Play();
    bool IsPlaying() const { return m_pMovie && m_pMovie->state() == QMovie::Running; }
    void Pause();
    bool ShowsPlaceholder() const { return m_bPlaceholder; }

    static bool IsFlashFile(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap Current() const;

    std::unique_ptr<QMovie> m_pMovie;
    QPixmap m_still;
    bool m_bPlaceholder = false;
    bool m_bStarted = false;
};
