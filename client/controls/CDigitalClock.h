#pragma once
// Hours, minutes and seconds as seven-segment digits with colon dots, drawn into an off-screen
// picture made at the first paint (with the size and margin of that paint) and copied to the
// screen on every paint. Setting the time before the first paint changes nothing on screen.
#include <QColor>
#include <QPixmap>
#include <QWidget>

class CDigitalClock : public QWidget {
    Q_OBJECT
public:
    explicit CDigitalClock(QWidget* parent = nullptr);

    void SetTime(int hour, int minute, int second);
    void SetColor(const QColor& segment);
    void SetBkColor(const QColor& background);

    int Margin() const { return m_nMargin; }
    int DigitSize() const { return m_nDigitSize; }
    int Origin() const { return m_nOrigin; }
    bool HasPicture() const { return !m_picture.isNull(); }
    // The two characters a value shows: "09", "12" for 123; a non-digit shows nothing.
    static QString TwoDigits(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw();
    void DrawDigit(QPainter& dc, int digit, int x);
    void DrawColon(QPainter& dc, int x);
    void DrawValue(QPainter& dc, int value, int x);

    QColor m_clrSegment{64, 166, 10};
    QColor m_clrBackground{191, 219, 255};
    QPixmap m_picture;
    int m_nDigitSize = 0;
    int m_nHour = 0, m_nMinute = 0, m_nSecond = 0;
    int m_nGap = 5;
    int m_nOrigin = 0;
    int m_nMargin = 4;
};
