/*
 * Draws the style's check box indicator and the text by hand, taking the checked state from
 * m_bChecked instead of from QAbstractButton.
 */
#include "CTransCheckBox.h"
#include "SkinFonts.h"
#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr int kBoxWidth = 15;
constexpr int kTextIndent = 17;
}

// Not being checkable keeps Qt from holding a second checked state beside m_bChecked.
CTransCheckBox::CTransCheckBox(QWidget* parent) : QAbstractButton(parent) { setCheckable(false); }

void CTransCheckBox::SetCheck(int check) { m_bChecked = check == 1; }

QFont CTransCheckBox::PaintFont() const
{
    return parentWidget() ? parentWidget()->font() : SkinFont(QStringLiteral("宋体"), 12);
}

QSize CTransCheckBox::sizeHint() const
{
    // Measured with the font paintEvent draws with, so the hint fits the text.
    const QFontMetrics metrics(PaintFont());
    return QSize(kTextIndent + metrics.horizontalAdvance(text()) + 2, qMax(metrics.height(), 16));
}

void CTransCheckBox::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    QStyleOptionButton box;
    box.initFrom(this);
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // Centres the indicator in the box column: a side of 13 starts at x = 1, and one wider than 15
    // starts at 0 instead of going negative.
    box.rect = QRect(qMax(0, (kBoxWidth - side) / 2), (height() - side) / 2, side, side);
    box.state |= m_bChecked ? QStyle::State_On : QStyle::State_Off;
    if (isDown())
        box.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &dc, this);
    dc.setFont(PaintFont());
    dc.setPen(palette().color(QPalette::WindowText));
    dc.drawText(rect().adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
