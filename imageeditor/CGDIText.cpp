/*
 * Lays a text out one character at a time inside a box and paints it. Draw builds the font, has
 * Layout compute a position for each character, and then paints at those positions. Layout also
 * records the wrapped text and the line count, so these reflect the last successful layout. When
 * the layout fails, the text is left out but the frame and the handles of a selected box still
 * appear.
 */
#include "CGDIText.h"

#include "BgrColor.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <vector>

QFont CGDIText::Font() const
{
    QFont font(m_strFace);
    // QFont does not accept a pixel size of zero or less, hence the lower bound of 1.
    font.setPixelSize(std::max(1, m_nSize));
    font.setBold(m_bBold);
    font.setItalic(m_bItalic);
    font.setUnderline(m_bUnderline);
    return font;
}

bool CGDIText::Layout(const QFont& font, std::vector<std::pair<QPoint, QChar>>* placed)
{
    const int l = std::min(m_nLeft, m_nRight), r = std::max(m_nLeft, m_nRight);
    const int t = std::min(m_nTop, m_nBottom), b = std::max(m_nTop, m_nBottom);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    // One character wider or taller than the box stops the layout: nothing of it is drawn.
    const auto fits = [&](QChar c) { return metrics.horizontalAdvance(c) <= r - l && h <= b - t; };
    // With characters 30 wide and 20 high in a box of 100 by 50, a row holds three. The seventh
    // would need the height from 40 to 60, so the layout stops there.
    int x = l, y = t;
    bool full = false;
    QStringList lines;
    QString current;
    std::vector<std::pair<QPoint, QChar>> chars;
    for (const QChar c : m_strText) {
        if (!fits(c))
            return false;
        const int w = metrics.horizontalAdvance(c);
        // Since a single character is known to fit the width, one wrap is always enough. A line
        // feed ends its row without being placed and leaves the height test to the next character.
        if (x + w > r || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            x = l;
            y += h;
            if (c == QLatin1Char('\n'))
                continue;
        }
        if (y + h > b) {
            lines.append(current);
            current.clear();
            full = true;
            break;
        }
        chars.emplace_back(QPoint(x, y), c);
        current.append(c);
        x += w;
    }
    // The closing line feed must fit too, so even an empty text fails in a box lower than one row.
    if (!fits(QLatin1Char('\n')))
        return false;
    // The closing line feed stands at the end position; a full box takes no line for it.
    if (full) {
        lines.last().append(QLatin1Char('\n'));
    } else {
        current.append(QLatin1Char('\n'));
        lines.append(current);
    }
    // The members are written only after the last failure exit. Rows "ab" and "c" give "ab", a
    // line feed, "c" and a closing line feed, with a count of 2.
    m_strWrapped = lines.join(QLatin1Char('\n'));
    m_nLines = int(lines.size());
    if (placed)
        *placed = chars;
    return true;
}

void CGDIText::Draw(QPainter& painter)
{
    if (!m_bVisible)
        return;
    // The frame uses the pen the painter came with and the raw edges, so a reversed rectangle
    // draws the same outline.
    painter.drawLine(m_nLeft, m_nTop, m_nRight, m_nTop);
    painter.drawLine(m_nRight, m_nTop, m_nRight, m_nBottom);
    painter.drawLine(m_nRight, m_nBottom, m_nLeft, m_nBottom);
    painter.drawLine(m_nLeft, m_nBottom, m_nLeft, m_nTop);
    const QFont font = Font();
    std::vector<std::pair<QPoint, QChar>> placed;
    if (Layout(font, &placed)) {
        painter.save();
        painter.setFont(font);
        painter.setPen(QColor(RgbOfColor(m_nColor)));
        // Layout gives the top of each row while drawText expects the baseline: a row at 20 with
        // an ascent of 16 is drawn at 36.
        const int ascent = QFontMetrics(font).ascent();
        for (const auto& [point, c] : placed)
            painter.drawText(point + QPoint(0, ascent), QString(c));
        painter.restore();
    }
    if (m_bSelected) {
        const int L = m_nLeft, T = m_nTop, R = m_nRight, B = m_nBottom, M = L + (R - L) / 2, H = (B - T) / 2;
        // QRect built from two points includes both, so corner handles are 8 pixels square and the
        // middle ones are 9 pixels long along their edge.
        const QRect handles[] = {QRect(QPoint(L - 4, T - 4), QPoint(L + 3, T + 3)),
                                 QRect(QPoint(M - 4, T - 4), QPoint(M + 4, T + 3)),
                                 QRect(QPoint(R - 3, T - 4), QPoint(R + 4, T + 3)),
                                 QRect(QPoint(L - 4, T - 4 + H), QPoint(L + 3, T + 4 + H)),
                                 QRect(QPoint(R - 3, T - 4 + H), QPoint(R + 4, T + 4 + H)),
                                 QRect(QPoint(L - 4, B - 3), QPoint(L + 3, B + 4)),
                                 QRect(QPoint(M - 4, B - 3), QPoint(M + 4, B + 4)),
                                 QRect(QPoint(R - 3, B - 3), QPoint(R + 4, B + 4))};
        for (const QRect& handle : handles)
            painter.fillRect(handle, Qt::black);
    }
}
