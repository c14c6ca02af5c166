/*
 * Keeps the palette as a single widget inside the button's menu, with three stacked layouts that
 * the Enable and Add methods fill. A pick from the automatic button, a colour box or the colour
 * dialog ends in Choose, which stores the colour and then signals it; SetColor alone signals
 * nothing. Column count and box size are read while the parts are built, so they must be set
 * before the parts are added.
 */
#include "CMFCRibbonColorButton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
QIcon ColorIcon(const QColor& color, const QSize& size)
{
    QPixmap box(size);
    box.fill(color);
    QPainter painter(&box);
    painter.setPen(Qt::gray);
    // The outline is drawn one pixel past the given width and height, hence the minus one: a box
    // 17 wide has its right edge at 16.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(box);
}
} // namespace

CMFCRibbonColorButton::CMFCRibbonColorButton(int nID, const QString& text, const QColor& color, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QString::number(nID));
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    // The button's main part is clicked as usual and reports the present colour; only the arrow
    // opens the palette.
    setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(this);
    auto* palette = new QWidget(menu);
    auto* layout = new QVBoxLayout(palette);
    m_pTop = new QVBoxLayout;
    m_pGroups = new QVBoxLayout;
    m_pBottom = new QVBoxLayout;
    layout->addLayout(m_pTop);
    layout->addLayout(m_pGroups);
    layout->addLayout(m_pBottom);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(palette);
    menu->addAction(action);
    setMenu(menu);
    SetColor(color);
}

void CMFCRibbonColorButton::SetColor(const QColor& color)
{
    m_color = color;
    setIcon(ColorIcon(color, QSize(32, 32)));
}

void CMFCRibbonColorButton::Choose(const QColor& color)
{
    // A click on a widget embedded in a menu does not close the menu, so it is done here. The
    // colour is stored before the signals, so their handlers already read the new one from
    // GetColor.
    menu()->close();
    SetColor(color);
    emit ColorChosen(color);
    // The ribbon reports the button's command as for a click.
    emit clicked();
}

void CMFCRibbonColorButton::EnableAutomaticButton(const QString& text, const QColor& color)
{
    auto* button = new QPushButton(ColorIcon(color, m_boxSize), text, menu());
    button->setFlat(true);
    connect(button, &QPushButton::clicked, this, [this, color] { Choose(color); });
    m_pTop->addWidget(button);
}

void CMFCRibbonColorButton::EnableOtherButton(const QString& text, const QString& toolTip)
{
    auto* button = new QPushButton(text, menu());
    button->setFlat(true);
    button->setToolTip(toolTip);
    connect(button, &QPushButton::clicked, this, &CMFCRibbonColorButton::OnOther);
    m_pBottom->addWidget(button);
}

void CMFCRibbonColorButton::AddColorsGroup(const QString& title, const std::vector<NamedColor>& colors)
{
    if (!title.isEmpty())
        m_pGroups->addWidget(new QLabel(title, menu()));
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // At least one column, as the count divides below. With 10 columns, colour 23 goes to row 2,
    // column 3.
    const int nColumns = std::max(m_nColumns, 1);
    for (size_t i = 0; i < colors.size(); ++i) {
        auto* box = new QToolButton(menu());
        box->setIcon(ColorIcon(colors[i].first, m_boxSize));
        box->setIconSize(m_boxSize);
        box->setToolTip(colors[i].second);
        box->setAutoRaise(true);
        // The handler keeps its own copy, because the caller's list may be gone when the box is
        // clicked.
        const QColor color = colors[i].first;
        connect(box, &QToolButton::clicked, this, [this, color] { Choose(color); });
        grid->addWidget(box, int(i) / nColumns, int(i) % nColumns);
    }
    m_pGroups->addLayout(grid);
}

void CMFCRibbonColorButton::OnOther()
{
    menu()->close();
    const QColor color = QColorDialog::getColor(m_color, window());
    // A cancelled dialog returns an invalid colour; the present one then stays and nothing is
    // signalled.
    if (color.isValid())
        Choose(color);
}
