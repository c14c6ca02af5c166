#pragma once
// The main window's list of the faxes of the folder selected in the folder tree. Selecting one
// row marks the fax read and shows it in the preview; clicking a heading sorts by that column.
#include "CFaxListCommands.h"
#include "CFaxListModel.h"
#include "CTiffPageDib.h"
#include "FaxFolderHost.h"
#include "Records.h"
#include "WndMessages.h"

#include <QTableView>
#include <QVector>

#include <functional>
#include <optional>

class QMenu;
class QPrinter;

class CToviFaxCView : public QTableView {
    Q_OBJECT
public:
    explicit CToviFaxCView(QWidget* parent = nullptr);
    ~CToviFaxCView() override;

    CFaxListModel* Model() const { return m_model; }

    void AddRecordRow(const Record_s& rec, int folderId);
    void AddRecordRows(const std::vector<std::pair<int, QString>>& subTypes, int folderId);
    void UpdateRecordRow(const Record_s& rec, int folderId);
    void RemoveRecordRow(const Record_s& rec);
    // The record ids of the selected rows, in list order.
    void GetSelectedRecIDs(QVector<int>& recIds) const;
    int FindRowByRecID(int recId) const;
    void DeleteAllItems();

    // The record of the row selected last.
    const Record_s& CurrentRecord() const { return m_recCurrent; }
    // How many rows are selected, and the record id of the first of them in list order (0 with
    // none). Kept from one change of the selection or of the rows to the next: the enabling rules
    // ask for it for every command of every menu and at every tick of the preview's toolbar, and a
    // pass over a hundred thousand selected rows is felt.
    struct SelectionSummary {
        int rows = 0;
        int firstRecId = 0;
    };
    const SelectionSummary& Selection() const;
    bool SortDescending() const { return m_bSortDescending; }
    // One row selected, and the window it would open exists.
    bool IsOpenEnabled() const;

    // The list's commands, by command id: whether one is enabled now, and running it (nothing when
    // it is disabled). The context menu, the keys and the main window's menus come here.
    bool IsCommandEnabled(int id) const;
    void OnCommand(int id);
    // Enables each command item of the menu (and its sub-menus) by its rule.
    void UpdateMenuCommands(QMenu* menu) const;
    // The heading's menu: every column by its heading, checked while it is shown; choosing one
    // hides or shows it. The last column shown cannot be hidden.
    QMenu* CreateColumnMenu(QWidget* parent);
    CFaxListCommands& Commands() { return m_commands; }

    enum : unsigned int {
        // wParam a new QString* path of the fax file to print (the receiver deletes it), lParam
        // nonzero to print without asking.
        WM_FAXVIEW_PRINTFILE = 0x85E,
    };
    enum : int { ID_FILE_PRINT = 57607, ID_FILE_SAVE_AS = 57604 };
    // The view's handle in the message layer: it takes the library's reload-lists message (the
    // start-up registers it as the main view) and the print message.
    WndHandle Handle() const { return m_hWnd; }

    // Print (57607): the fax the preview shows goes to the printer, page by page.
    void OnFilePrint();
    bool IsFilePrintEnabled() const;
    // Save as (57604): the selected fax's pages (TIFF or PDF), its voice message, or its record
    // export file, by the extension chosen.
    void OnSaveAs();
    // Asks where, then saves a plain copy of the record's file there (pages as TIFF or PDF, a
    // voice message as it is, anything else as the record export), and says so when nothing
    // could be written there; the approval and compose windows too.
    static void SaveRecordAs(QWidget* owner, const Record_s& rec);
    bool IsSaveAsEnabled() const;

    // Makes the printer ready: the print dialog, or for printing without asking the printer the
    // user's preferences name; false when cancelled. Tests give a PDF printer.
    using PrinterChooser = std::function<bool(QWidget* owner, QPrinter& printer, bool autoPrint)>;
    static void SetPrinterChooser(PrinterChooser chooser);

public slots:
    // The users, seals or contacts changed: names are taken from the new lists from now on.
    void OnReloadLists();
    void OnColumnClick(int column);
    // Opens the one selected fax in a window of its own: a draft in the compose window, any
    // other in a reading window (double click and Enter run it too).
    void OnOpen();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A click on the row already selected alone reads an unread fax there, as selecting it does.
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Fits the seal and approval columns first when rows came into view since the last paint.
    void paintEvent(QPaintEvent* event) override;

private:
    // Widens the seal and approval columns to the names of the rows in view.
    void FitFlowColumns();
    // Rows may have come into view: the columns are fitted once, before the list is next painted,
    // however many rows came in one by one or however many signals said so in between.
    void FitFlowColumnsLater();
    static bool IsFlowColumn(int column);
    // Open, print and save as: the commands the view runs itself; false for any other id.
    bool IsViewCommandEnabled(int id) const;
    // The list's state is read once for the whole menu: it costs a sort of the selection and may
    // cost a query of the block list.
    void UpdateMenuCommands(QMenu* menu, const FaxListCommandState& state) const;
    void OnItemChanged(const QItemSelection& selected);
    // The record of the row becomes the current one and is shown in the preview (with showAgain
    // unset, not again when the preview shows it already); it is marked read unless a missing part
    // kept its pages or recording from being shown.
    void ReadRecord(int recId, bool showAgain);
    // Reads the record into the current one; false when it cannot be read, has no folder, or lies
    // in the fax hall without the permission to read there (message 1744).
    bool TakeCurrentRecord(int recId);
    LResult OnMessage(unsigned int msg, WParam wParam, LParam lParam);
    LResult OnPrintFile(WParam wParam, LParam lParam);
    // Prints every page of m_strPrintFile; nothing when it has no page or no printer was chosen.
    void OnPrint();

    CFaxListModel* m_model;
    CFaxListCommands m_commands;
    Record_s m_recCurrent;
    // The record whose fax the preview was asked to show; its row going closes the preview.
    int m_nPreviewRecId = 0;
    bool m_bFitPending = false;
    // What became of it.
    FaxPreviewResult m_previewResult = FaxPreviewResult::Shown;
    mutable std::optional<SelectionSummary> m_selection;
    // Starts descending and is flipped before each sort, so the first sort is ascending.
    bool m_bSortDescending = true;
    WndHandle m_hWnd = 0;
    QString m_strPrintFile;
    bool m_bAutoPrint = false;
    CTiffPageDib m_tiffPrint;
};

// The main window's fax list, or null while there is none.
CToviFaxCView* GetMainListView();
// Has the main list view print the file (when there is a view): asking for the printer first,
// or on the user's own printer without asking when autoPrint is set.
void PostPrintFaxFile(const QString& path, bool autoPrint);
