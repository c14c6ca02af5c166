#pragma once
// Searches and walks over tree models whose items carry one integer each (the folder trees: the
// folder id, 0 on the root that carries the user's name). The integer is the item's data under
// TreeItemDataRole in its first column. A tree widget is reached through its model; an invalid
// index stands for "no item".
#include <QAbstractItemModel>
#include <QList>
#include <QModelIndex>

inline constexpr int TreeItemDataRole = Qt::UserRole;

// The item's integer; 0 for no item.
int TreeGetItemData(const QModelIndex& item);
// The integer of the top item of the item's branch: the item just below the nearest ancestor (or
// the item itself) carrying 0, else the item just below the top-level one; a top-level item's
// own; 0 for an item carrying 0 and for no item. In the folder tree: the top system folder.
int TreeGetTopItemData(const QModelIndex& item);
// The first item in depth-first pre-order from the first top-level item that carries data.
QModelIndex TreeFindItemByData(const QAbstractItemModel& model, int data);
// The same search from item: the item, its descendants, then its following siblings and theirs.
QModelIndex TreeFindItemByDataFrom(const QModelIndex& item, int data);
// Appends, in depth-first pre-order, the integers of item, its following siblings and all their
// descendants.
void TreeCollectItemData(const QModelIndex& item, QList<int>& data);
