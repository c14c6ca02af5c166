/*
 * Everything here moves by model index alone: upwards through parents for the branch's top item,
 * sideways along siblings with recursion into children for searching and collecting.
 */
#include "TreeItemData.h"

int TreeGetItemData(const QModelIndex& item)
{
    return item.isValid() ? item.siblingAtColumn(0).data(TreeItemDataRole).toInt() : 0;
}

int TreeGetTopItemData(const QModelIndex& item)
{
    QModelIndex below; // the item one step nearer to the start of the path
    for (QModelIndex at = item; at.isValid(); below = at, at = at.parent()) {
        // In the path 0 > 3 > 7, a walk from 7 meets the 0 while below stands on 3, and answers 3.
        // When the starting item itself carries 0, below is still invalid and gives 0.
        if (TreeGetItemData(at) == 0)
            return TreeGetItemData(below);
        if (!at.parent().isValid())
            return TreeGetItemData(below.isValid() ? below : at);
    }
    return 0;
}

QModelIndex TreeFindItemByData(const QAbstractItemModel& model, int data)
{
    return TreeFindItemByDataFrom(model.index(0, 0), data);
}

QModelIndex TreeFindItemByDataFrom(const QModelIndex& item, int data)
{
    // Asking for the row after the last one gives an invalid index, which ends the loop.
    for (QModelIndex at = item.siblingAtColumn(0); at.isValid(); at = at.siblingAtRow(at.row() + 1)) {
        if (TreeGetItemData(at) == data)
            return at;
        const QAbstractItemModel* model = at.model();
        if (model->hasChildren(at)) {
            const QModelIndex hit = TreeFindItemByDataFrom(model->index(0, 0, at), data);
            if (hit.isValid())
                return hit;
        }
    }
    return QModelIndex();
}

void TreeCollectItemData(const QModelIndex& item, QList<int>& data)
{
    for (QModelIndex at = item.siblingAtColumn(0); at.isValid(); at = at.siblingAtRow(at.row() + 1)) {
        data.append(TreeGetItemData(at));
        const QAbstractItemModel* model = at.model();
        if (model->hasChildren(at))
            TreeCollectItemData(model->index(0, 0, at), data);
    }
}
