#pragma once
// Report list whose cells are edited in place: per column the owner registers an editor widget
// and begin- and end-edit callbacks; a double-click on such a cell moves the editor over it, Tab
// and Shift+Tab move it from cell to cell, and CMsgHook ends the edit. Each row carries one user
// value; a clicked header sorts by the column's data type with the direction shown as an arrow.
#include "CMsgHook.h"
#include "CReportList.h"
#include <memory>
#include <vector>

class CListCtrlCell : public CReportList {
    Q_OBJECT
public:
    struct ItemData {
        virtual ~ItemData() = default;
        quintptr value = 0;
    };

    // (address of the column's editor pointer, row, column, cell text in and out, row value,
    // list, flag: 1 at the beginning, the accept value at the end); the end callback's result
    // becomes the accept value (-1: store and sort again by the column).
    using CellEditCallback = int (*)(QWidget** editor, int row, int column, QString* text, quintptr value,
                                     CListCtrlCell* list, int flag);

    struct ColumnInfo {
        CellEditCallback beginEdit = nullptr;
        CellEditCallback endEdit = nullptr;
        QWidget* editor = nullptr;
        int column = 0;
        int sortFlags = 0;   // 1 ascending, 2 descending, 4 flips on each header click
        int sortType = 0;    // 0 to 7, see CompareCellTexts
    };

    explicit CListCtrlCell(QWidget* parent = nullptr);
    // For a dialog template's DlgKind::Custom item.
    static QWidget* New(QWidget* parent) { return new CListCtrlCell(parent); }
    ~CListCtrlCell() override;

    int GetColumnCount() const { return columnCount(); }
    int InsertItem(int row, const QString& text);
    void SetRowData(int row, quintptr value);
    quintptr GetRowData(int row) const;
    void DeleteAllItems();
    int CalcColumnWidth(const QString& text) const;

    void SetColumnEditCallbacks(int column, CellEditCallback beginEdit, CellEditCallback endEdit, QWidget* editor);
    void SetColumnType(int column, int sortFlags, int sortType);
    bool SortByColumn(int column, bool toggle);

    bool BeginEdit(int row, int column);
    void EndEdit(int accept);
    bool IsEditing() const { return m_pCurEdit != nullptr; }
    QRect GetCellEditRect(int row, int column);

    // Order of two cell texts by a column data type: <0, 0 or >0.
    static int CompareCellTexts(const QString& first, const QString& second, int sortType);

signals:
    // A double-click that began no edit, for the owner.
    void DblClick(int row, int column);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ColumnInfo* Column(int column) const;
    ColumnInfo* TakeColumn(int column);
    int FindRow(const ItemData* record) const;
    ItemData* RowRecord(int row) const;
    bool TabNavigate(bool backwards);
    void WatchEditorKeys(QWidget* editor);

    std::vector<std::unique_ptr<ItemData>> m_arrItemData;
    std::vector<std::unique_ptr<ColumnInfo>> m_arrColumnInfo;
    ColumnInfo* m_pCurEdit = nullptr;
    int m_nEditRow = -1, m_nEditCol = -1;
    int m_nNavRow = -1, m_nNavCol = -1;
    CMsgHook m_msgHook;
    int m_nSortColumn = -1;
    bool m_bEnding = false;
};
