/*
 * Shows one popup for two kinds of tip. ShowTip and ShowText set the hot command first, then the
 * description, and then size, move and repaint the window. That order matters because sizeHint and
 * paintEvent both read the two fields: the command decides whether icon space is reserved, the
 * description how large the text is.
 */
#include "CToviToolTipCtrl.h"
#include "DialogBuilder.h"
#include "SkinBitmap.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kIcon = 215;
constexpr int kSmallIcon = 16;
constexpr int kMargin = 6;
constexpr int kRadius = 4;
} // namespace

CToviToolTipCtrl::CToviToolTipCtrl()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_hIcon(LoadSkinBitmap(kIcon))
{
    // The window is a rectangle; this leaves the corners outside the rounded box see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

void CToviToolTipCtrl::SetDescription(const QString&)
{
    if (!HasCommand())
        return;
    QString tip = DialogBuilder::Text(unsigned(m_nHotCommand));
    const int newline = tip.indexOf(QLatin1Char('\n'));
    // A string without a newline is used whole. "Open a fax\n&Open" gives "Open".
    if (newline >= 0)
        tip = tip.mid(newline + 1);
    tip.remove(QLatin1Char('&'));
    if (!tip.isEmpty())
        m_strDescription = tip;
}

QSize CToviToolTipCtrl::GetIconSize() const { return HasCommand() ? QSize(kSmallIcon, kSmallIcon) : QSize(0, 0); }

void CToviToolTipCtrl::ShowTip(const QPoint& globalPos, int commandId)
{
    SetHotItem(commandId);
    SetDescription(QString());
    resize(sizeHint());
    move(globalPos);
    show();
    update();
}

void CToviToolTipCtrl::ShowText(const QPoint& globalPos, const QString& text)
{
    // Command 0 makes HasCommand false, so no icon is measured or drawn and the text starts at the
    // left margin.
    SetHotItem(0);
    m_strDescription = text;
    resize(sizeHint());
    move(globalPos);
    show();
    update();
}

QSize CToviToolTipCtrl::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Tabs become four spaces here exactly as in paintEvent; if the two differed, the text would
    // not fit the measured box.
    const QSize text = metrics.size(0, QString(m_strDescription).replace(QLatin1Char('\t'), QStringLiteral("    ")));
    const QSize icon = GetIconSize();
    // With an icon and a text of 80 by 14 pixels this gives 12 + 16 + 6 + 80 = 114 wide and 12 +
    // 16 + 2 = 30 high.
    return QSize(2 * kMargin + icon.width() + (icon.isEmpty() ? 0 : kMargin) + text.width(),
                 2 * kMargin + qMax(icon.height(), text.height()) + 2);
}

void CToviToolTipCtrl::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the one-pixel outline on the widget's edge pixels, so none of
    // it is clipped.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());   // 45 degrees
    fill.setColorAt(0, QColor(200, 228, 255));
    fill.setColorAt(1, QColor(180, 208, 236));
    dc.fillPath(box, fill);
    dc.setPen(QColor(113, 166, 246));
    dc.drawPath(box);
    int x = kMargin;
    if (HasCommand() && !m_hIcon.isNull()) {
        dc.drawPixmap(QRect(x, kMargin, kSmallIcon, kSmallIcon), m_hIcon);
        x += kSmallIcon + kMargin;
    }
    // The separator under the description.
    QLinearGradient line(0, height() - kMargin, 0, height() - kMargin + 1);
    line.setColorAt(0, QColor(255, 201, 109));
    line.setColorAt(1, QColor(255, 247, 225));
    // The text area ends one row above this line: at height 30 it covers rows 6 to 23 and the line
    // is row 24.
    dc.fillRect(QRect(kMargin, height() - kMargin, width() - 2 * kMargin, 1), line);
    dc.setPen(Qt::black);
    dc.drawText(QRect(x, kMargin, width() - x - kMargin, height() - 2 * kMargin), Qt::AlignLeft | Qt::AlignTop,
                QString(m_strDescription).replace(QLatin1Char('\t'), QStringLiteral("    ")));
}
