/*
 * Draws a time as six seven-segment digits and two colons into a kept picture, which paintEvent
 * copies to the screen. The first paint with a non-empty size creates that picture and sets the
 * margin. The setters store their value and call Redraw, which does nothing until the picture
 * exists, so values set earlier are drawn by the first setter call after that paint.
 */
#include "CDigitalClock.h"
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

// Each term k*s is truncated on its own before it is added.
int T(double k, int s) { return int(k * s); }

} // namespace

CDigitalClock::CDigitalClock(QWidget* parent) : QWidget(parent) {}

void CDigitalClock::SetTime(int hour, int minute, int second)
{
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
    Redraw();
}

void CDigitalClock::SetColor(const QColor& segment)
{
    m_clrSegment = segment;
    Redraw();
}

void CDigitalClock::SetBkColor(const QColor& background)
{
    m_clrBackground = background;
    Redraw();
}

// Gives 7 as "07" and cuts 123 to "12". A value of -5 stays "-5", and DrawValue then leaves the
// first place blank.
QString CDigitalClock::TwoDigits(int value)
{
    if (value >= 0 && value < 10)
        return QStringLiteral("0") + QString::number(value);
    return QString::number(value).left(2);
}

void CDigitalClock::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull() && !size().isEmpty()) {
        // A tenth of the height stays free above and below the digits: 10 pixels for a height of
        // 100.
        m_nMargin = int(height() * 0.1);
        m_picture = QPixmap(size());
        m_picture.fill(m_clrBackground);
    }
    QPainter dc(this);
    dc.fillRect(rect(), m_clrBackground);
    if (!m_picture.isNull())
        dc.drawPixmap(0, 0, m_picture);
}

void CDigitalClock::Redraw()
{
    if (m_picture.isNull())
        return;
    const int w = m_picture.width(), h = m_picture.height();
    // A digit is s wide and 2 * s tall, so s is half the height between the margins: height 100
    // with margin 10 gives 40.
    const int s = (h - 2 * m_nMargin) / 2;
    m_nDigitSize = s;
    // Six digits and two colon places, each s wide, plus one gap inside each pair of digits make 8
    // * s + 3 gaps, which is centred in the width.
    m_nOrigin = (w - 8 * s - 3 * m_nGap) / 2;
    QPainter dc(&m_picture);
    dc.fillRect(m_picture.rect(), m_clrBackground);
    dc.setPen(QPen(m_clrSegment, 1));
    const int x0 = m_nOrigin;
    DrawValue(dc, m_nHour, x0);
    DrawColon(dc, x0 + s + m_nGap + s + 2);
    // Two digits, their gap and a colon place lie before the minutes. With s at 40 they start 120
    // pixels plus one gap after the origin, and the seconds 240 pixels plus two gaps.
    const int minutes = x0 + 3 * s + m_nGap;
    DrawValue(dc, m_nMinute, minutes);
    DrawColon(dc, minutes + s + m_nGap + s + 2);
    DrawValue(dc, m_nSecond, x0 + 6 * s + 2 * m_nGap);
    dc.end();
    update();
}

void CDigitalClock::DrawValue(QPainter& dc, int value, int x)
{
    const QString digits = TwoDigits(value);
    for (int i = 0; i < 2 && i < digits.size(); ++i)
        if (digits[i].isDigit())
            DrawDigit(dc, digits[i].digitValue(), x + i * (m_nDigitSize + m_nGap));
}

void CDigitalClock::DrawDigit(QPainter& dc, int digit, int x)
{
    // Letters name the lit segments: a top, b and c upper and lower right, d bottom, e and f lower
    // and upper left, g the middle bar. So 1 lights just the two on the right.
    static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                              "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    if (digit < 0 || digit > 9)
        return;
    const int s = m_nDigitSize, m = m_nMargin;
    // Corners are offsets from the digit's left edge and the top margin. With s at 40, the top
    // bar's upper edge runs from x + 4 to x + 36.
    auto segment = [&](char name) {
        switch (name) {
        case 'a': return QPolygon({{x + T(0.1, s), m}, {x + T(0.9, s), m}, {x + T(0.7, s), T(0.2, s) + m}, {x + T(0.3, s), T(0.2, s) + m}});
        case 'b': return QPolygon({{x + s, T(0.1, s) + m}, {x + s, T(0.8, s) + m}, {x + T(0.9, s), T(0.9, s) + m},
                                   {x + T(0.8, s), T(0.8, s) + m}, {x + T(0.8, s), T(0.3, s) + m}});
        case 'c': return QPolygon({{x + s, T(1.1, s) + m}, {x + s, T(1.8, s) + m}, {x + T(0.8, s), T(1.6, s) + m},
                                   {x + T(0.8, s), T(1.1, s) + m}, {x + T(0.9, s), s + m}});
        case 'd': return QPolygon({{x + T(0.1, s), T(1.9, s) + m}, {x + T(0.9, s), T(1.9, s) + m},
                                   {x + T(0.7, s), T(1.7, s) + m}, {x + T(0.3, s), T(1.7, s) + m}});
        case 'e': return QPolygon({{x, T(1.1, s) + m}, {x, T(1.8, s) + m}, {x + T(0.2, s), T(1.6, s) + m},
                                   {x + T(0.2, s), T(1.1, s) + m}, {x + T(0.1, s), s + m}});
        case 'f': return QPolygon({{x, T(0.1, s) + m}, {x, T(0.8, s) + m}, {x + T(0.1, s), T(0.9, s) + m},
                                   {x + T(0.2, s), T(0.8, s) + m}, {x + T(0.2, s), T(0.3, s) + m}});
        default: return QPolygon({{x + T(0.3, s), T(0.9, s) + m}, {x + T(0.7, s), T(0.9, s) + m}, {x + T(0.8, s), s + m},
                                  {x + T(0.7, s), T(1.1, s) + m}, {x + T(0.3, s), T(1.1, s) + m}, {x + T(0.2, s), s + m}});
        }
    };
    for (const char* name = kSegments[digit]; *name; ++name) {
        const QPolygon polygon = segment(*name);
        QPainterPath path;
        path.addPolygon(polygon);
        path.setFillRule(Qt::OddEvenFill);
        // The fill leaves out the outline, which drawPolygon adds with the one-pixel pen in the
        // same colour.
        dc.fillPath(path, m_clrSegment);
        dc.drawPolygon(polygon);
    }
}

void CDigitalClock::DrawColon(QPainter& dc, int x)
{
    const int s = m_nDigitSize, m = m_nMargin;
    // QRect's second corner is inclusive, hence the - 1 on both axes.
    const QRect upper(QPoint(x + T(0.3, s), T(0.4, s) + m), QPoint(x + T(0.6, s) - 1, T(0.7, s) + m - 1));
    // The lower dot is the upper one moved down by T(0.8, s) + m, 42 pixels for s at 40 and a
    // margin of 10.
    for (const QRect& dot : {upper, upper.translated(0, T(0.8, s) + m)}) {
        dc.setBrush(m_clrSegment);
        dc.drawEllipse(dot);
        // The brush is put back so that later drawPolygon calls on this painter draw outlines
        // alone.
        dc.setBrush(Qt::NoBrush);
    }
}
