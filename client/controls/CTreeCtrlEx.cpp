/*
 * Keeps the bold mark in the font of an item's column 0, with no state beside it; a null item is
 * ignored or counts as not bold.
 */
#include "CTreeCtrlEx.h"
#include <QHeaderView>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) { header()->hide(); }

void CTreeCtrlEx::SetItemBold(QTreeWidgetItem* item, bool bold)
{
    if (!item)
        return;
    QFont font = item->font(0);
    font.setBold(bold);
    item->setFont(0, font);
}

unsigned int CTreeCtrlEx::IsItemBold(const QTreeWidgetItem* item) const
{
    return item && item->font(0).bold() ? TVIS_BOLD : 0;
}
