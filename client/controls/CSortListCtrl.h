#pragma once
// Report list of the dialogs. In check-box mode the ticked items count as the selection, so the
// usual walk (first position, next item, count) visits them and dialog code is the same in both
// modes. Keeps a value per item beside the item's own data, sorts by the clicked column ignoring
// case, and keeps highlighted rows white on the highlight colour while the focus is elsewhere.
#include "CReportList.h"
#include <vector>

// An iteration position; 0 means none.
using POSITION = int;

class CSortListCtrl : public CReportList {
    Q_OBJECT
public:
    struct _itemData {
        int nItem = 0;
        qint32 nValue = 0;
    };

    explicit CSortListCtrl(QWidget* parent = nullptr);
    // For a dialog template's DlgKind::Custom item.
    static QWidget* New(QWidget* parent) { return new CSortListCtrl(parent); }

    bool m_bCheckBoxMode = false;

    int GetSelectedCount() const;
    POSITION GetFirstSelectedItemPosition();
    int GetNextSelectedItem(POSITION& pos);

    bool IsTicked(int index) const;
    void SetTicked(int index, bool ticked);
    void InvertCheckAll();
    void ToggleCheckAll();
    void InvertCheckSelected();
    void ToggleCheckSelected();

    int InsertItem(int index, const QString& text);
    void SetItemDataEx(int index, qint32 value);
    // Throws std::out_of_range for an index outside the value array.
    qint32 GetItemDataEx(int index) const;
    qint32 GetItemData(int index) const;
    int CalcColumnWidth(const QString& text) const;

    // Order of two items in a column: their texts compared ignoring case.
    int OnCompareItems(const QTreeWidgetItem* first, const QTreeWidgetItem* second, int column) const;
    // Sorts by the column, ascending on the first click of a column and alternating after that.
    void SortByColumn(int column);

private:
    std::vector<_itemData> m_arrItemData;
    int m_nScanIndex = 0;
    int m_nSortColumn = -1;
    Qt::SortOrder m_nSortOrder = Qt::AscendingOrder;
};
