#pragma once
// Tree whose items can be marked bold (the folder tree marks folders with unread faxes). Qt
// paints every widget through one back buffer already, so the tree never flickers.
#include <QTreeWidget>

// The bold bit of an item's state, as callers test it.
constexpr unsigned int TVIS_BOLD = 0x10;

class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    // For a dialog template's DlgKind::Custom item.
    static QWidget* New(QWidget* parent) { return new CTreeCtrlEx(parent); }

    // Changes only the item's boldness; selection, expansion and the rest stay.
    void SetItemBold(QTreeWidgetItem* item, bool bold);
    // TVIS_BOLD when bold, else 0.
    unsigned int IsItemBold(const QTreeWidgetItem* item) const;
};
