/*
 * Two stacked arrow buttons that change a number kept as text in a line edit. Both clicks end in
 * Step, which reads the text, adds the delta, clamps and writes back, so the field is the only
 * store of the value. Until SetBuddy has been called, clicks do nothing.
 */
#include "CSpinButtonCtrl.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_pUp, m_pDown}) {
        // A held arrow keeps emitting clicked and so keeps stepping.
        button->setAutoRepeat(true);
        // Keeps the keyboard focus where it was while the arrows are used.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
}

void CSpinButtonCtrl::Step(int delta)
{
    if (!m_pBuddy)
        return;
    // A number outside the range (or no number) starts again from the nearer end.
    bool ok = false;
    const qlonglong current = m_pBuddy->text().toLongLong(&ok);
    // Computed in 64 bits, so a step past the largest int is clamped instead of overflowing. In a
    // range of 0 to 100, the text 250 becomes 251 and then 100.
    qlonglong next = ok ? current + delta : m_nLower;
    next = qBound(qlonglong(m_nLower), next, qlonglong(m_nUpper));
    m_pBuddy->setText(QString::number(next));
}
