/*
 * Three independent helpers that keep no state of their own and work only on the widget, model or
 * device the caller passes in.
 */
#include "WidgetHelpers.h"

#include "DIBSection.h"
#include "RegionTables.h"

#include <QComboBox>
#include <QPaintDevice>
#include <QTreeView>

bool FillCityCombo(const QString& prefix, QComboBox* combo)
{
    if (prefix.isEmpty())
        return false;
    for (const CityRow& row : CityTable()) {
        if (prefix == QString::fromUtf16(row.prefix) && combo)
            combo->addItem(QString::fromUtf16(row.city));
    }
    // True says only that a prefix was given: one that matches no row, or a null combo, also ends
    // here.
    return true;
}

void TreeExpandAll(QTreeView* tree, const QModelIndex& item, TreeExpandCode code)
{
    if (!tree || !item.isValid() || !tree->model() || !tree->model()->hasChildren(item))
        return;
    if (code == TreeExpandCode::Expand)
        tree->expand(item);
    else
        tree->collapse(item);
    const QAbstractItemModel* model = tree->model();
    // Children hang under column 0; the hasChildren test above ends the recursion at each leaf.
    for (int row = 0; row < model->rowCount(item); ++row)
        TreeExpandAll(tree, model->index(row, 0, item), code);
}

std::unique_ptr<DIBSection> CreateDeviceDibSection(const QPaintDevice* device, int width, int height)
{
    if (!device)
        return nullptr;
    auto dib = std::make_unique<DIBSection>();
    dib->Create(width, height, device->depth());
    return dib;
}
