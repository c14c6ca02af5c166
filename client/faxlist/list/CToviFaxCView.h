#pragma once
// The main window's list of the faxes of the folder selected in the folder tree. Selecting one
// row marks the fax read and shows it in the preview; clicking a heading sorts by that column.
#include "CFaxListCommands.h"
#include "CFaxListModel.h"
#include "Records.h"

#include <QTableView>
#include <QVector>

class QMenu;

class CToviFaxCView : public QTableView {
    Q_OBJECT
public:
    explicit CToviFaxCView(QWidget* parent = nullptr);
    ~CToviFaxCView() override;

    CFaxListModel* Model() const { return m_model; }

    void AddRecordRow(const Record_s& rec, int folderId);
    void AddRecordRows(const std::vector<Record_s>& recs, int folderId);
    void UpdateRecordRow(const Record_s& rec, int folderId);
    void RemoveRecordRow(const Record_s& rec);
    // The record ids of the selected rows, in list order.
    void GetSelectedRecIDs(QVector<int>& recIds) const;
    int FindRowByRecID(int recId) const;
    void DeleteAllItems();

    // The record of the row selected last.
    const Record_s& CurrentRecord() const { return m_recCurrent; }
    bool SortDescending() const { return m_bSortDescending; }
    // One row selected, and the window it would open exists.
    bool IsOpenEnabled() const;

    // The list's commands, by command id: whether one is enabled now, and running it (nothing when
    // it is disabled). The context menu, the keys and the main window's menus come here.
    bool IsCommandEnabled(int id) const;
    void OnCommand(int id);
    // Enables each command item of the menu (and its sub-menus) by its rule.
    void UpdateMenuCommands(QMenu* menu) const;
    CFaxListCommands& Commands() { return m_commands; }

public slots:
    // The users, seals or contacts changed: names are taken from the new lists from now on.
    void OnReloadLists();
    void OnColumnClick(int column);
    // Opens the one selected fax in a window of its own: a draft in the compose window, any
    // other in a reading window (double click and Enter run it too).
    void OnOpen();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnItemChanged(const QItemSelection& selected);

    CFaxListModel* m_model;
    CFaxListCommands m_commands;
    Record_s m_recCurrent;
    // Starts descending and is flipped before each sort, so the first sort is ascending.
    bool m_bSortDescending = true;
};

// The main window's fax list, or null while there is none.
CToviFaxCView* GetMainListView();
