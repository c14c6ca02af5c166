#pragma once
// The approval history of the reading window: one row per step taken on the fax, the last step
// read at the top. Rows keep the order they were added in: a click on a heading does not sort.
// Even and odd rows are told apart by their colours; the step numbers of rows 4 to 8 are bold.
#include "CReportList.h"
#include "FaxListWindows.h"

#include <QColor>
#include <QFont>

class CAuditListCtrl : public CReportList {
    Q_OBJECT
public:
    explicit CAuditListCtrl(QWidget* parent = nullptr);

    // Adds the seven columns with their headings and widths.
    void InsertColumns();
    // Adds a row at the top; its data is the step's local record id.
    void InsertStepRow(const QStringList& texts, int recId);
    int GetItemData(int row) const;
    // Shows the fax's steps, the last read at the top; steps of users this client does not know
    // are left out. The number of rows shown.
    int LoadHistory(int faxId);
    // The step of that local record id as the step dialog shows it; false when the id is 0, the
    // step is gone or its user is unknown.
    static bool ReadStepText(int recId, AuditStepText& text);
    // The first selected row; -1 when none.
    int GetFirstSelectedRow() const;
    void DeleteAllItems();

    static QColor OnGetCellTextColor(int row, int column);
    static QColor OnGetCellBkColor(int row, int column);
    // Whether the cell takes the bold font rather than the list's own.
    static bool OnGetCellFont(int row, int column);

signals:
    // A double click anywhere in the list, on a row or beside the rows.
    void DblClk();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Colours and fonts follow the row index, which every insertion at the top shifts.
    void ApplyCellLook();
};
