/*
 * Cuts a horizontal strip into square icons and lays them out as checkable buttons inside the tool
 * button's pop-up menu. Each button's object name is its index in the strip, which SelectItem
 * compares with the selection to decide which one shows as checked. A click goes through
 * SelectItem before a signal goes out, so receivers already read the new selection.
 */
#include "CMFCRibbonGallery.h"

#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QWidgetAction>

CMFCRibbonGallery::CMFCRibbonGallery(int nID, const QString& text, const QPixmap& palette, int nItemSize,
                                     int nColumns, QWidget* parent)
    : QToolButton(parent)
    , m_nCount(nItemSize > 0 ? palette.width() / nItemSize : 0)
{
    setObjectName(QString::number(nID));
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    for (int i = 0; i < m_nCount; ++i) {
        auto* item = new QToolButton(grid);
        item->setObjectName(QString::number(i));
        item->setIcon(QIcon(palette.copy(i * nItemSize, 0, nItemSize, nItemSize)));
        item->setIconSize(QSize(nItemSize, nItemSize));
        item->setCheckable(true);
        item->setAutoRaise(true);
        // With 5 columns, item 7 lands in row 1, column 2; a column count of zero or less counts
        // as one.
        layout->addWidget(item, i / std::max(nColumns, 1), i % std::max(nColumns, 1));
        connect(item, &QToolButton::clicked, this, [this, menu, i] {
            SelectItem(i);
            menu->close();
            emit ItemChosen(i);
            // The ribbon reports the gallery's command as for a click on a button.
            emit clicked();
        });
    }
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(grid);
    menu->addAction(action);
    setMenu(menu);
    if (m_nCount > 0)
        setIcon(QIcon(palette.copy(0, 0, nItemSize, nItemSize)));
}

void CMFCRibbonGallery::SelectItem(int nIndex)
{
    m_nSelected = nIndex >= 0 && nIndex < m_nCount ? nIndex : -1;
    // A click has already toggled the button, so setting its state again keeps the selected item
    // checked when it is chosen twice.
    for (auto* item : menu()->findChildren<QToolButton*>())
        item->setChecked(item->objectName().toInt() == m_nSelected);
}
