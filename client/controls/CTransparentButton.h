#pragma once
// Check boxes and radio buttons of the skinned dialogs painted without any background: the box
// in the top 20 pixels, the text beside it. TBase is QCheckBox or QRadioButton.
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>

template <class TBase>
class CTransparentButton : public TBase {
public:
    using TBase::TBase;

    static QWidget* New(QWidget* parent) { return new CTransparentButton<TBase>(parent); }

    // Box of the indicator and left edge of the text, in the button's coordinates.
    QRect BoxRect() const
    {
        const int t = (20 - 0) / 2 - 7;
        return QRect(QPoint(0, t), QPoint(t + 14 - 1, t + 14 - 1));
    }
    int TextLeft() const { return BoxRect().top() + 16; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        QStyleOptionButton box;
        box.initFrom(this);
        const QRect frame = BoxRect();
        const int side = qMin(frame.width(), frame.height());
        box.rect = QRect(frame.left(), frame.top(), side, side);
        const bool radio = qobject_cast<const QRadioButton*>(this) != nullptr;
        // A radio button's dot is drawn below, so its frame is always drawn empty.
        box.state |= this->isChecked() && !radio ? QStyle::State_On : QStyle::State_Off;
        this->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &box, &dc, this);
        if (radio && this->isChecked()) {
            const QRect dot = frame.adjusted(6, 5, -6, -5);
            dc.setRenderHint(QPainter::Antialiasing);
            dc.setPen(Qt::NoPen);
            dc.setBrush(Qt::black);
            dc.drawRoundedRect(dot, dot.width() / 2.0, dot.height() / 2.0);
        }
        QRect text = this->rect();
        text.setBottom(19);
        text.setLeft(TextLeft());
        dc.setFont(QApplication::font());
        dc.setPen(this->palette().color(QPalette::WindowText));
        dc.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, this->text());
    }
};
