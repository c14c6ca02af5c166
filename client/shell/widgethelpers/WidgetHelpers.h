#pragma once
// Helpers of the client shell that work on a window: the city combo box of a province, the
// expansion of a whole folder branch, and a bitmap that matches a paint device.
#include <QModelIndex>
#include <QString>
#include <memory>

class DIBSection;
class QComboBox;
class QPaintDevice;
class QTreeView;

// Appends the city of every city-table row whose prefix equals `prefix`, in row order, without
// emptying the combo box first; false (and nothing added) for an empty prefix.
bool FillCityCombo(const QString& prefix, QComboBox* combo);

enum class TreeExpandCode { Expand, Collapse };
// Expands or collapses the item and every item below it; nothing for no item or a leaf.
void TreeExpandAll(QTreeView* tree, const QModelIndex& item, TreeExpandCode code);

// A zeroed bottom-up bitmap of the given size with the device's bit depth; none without a device.
std::unique_ptr<DIBSection> CreateDeviceDibSection(const QPaintDevice* device, int width, int height);
