#pragma once
// The pages of a fax as a list with a check box per page: the first column holds the box, the
// second the page number. The page dialogs choose with it which pages a command works on.
#include "CReportList.h"

#include <vector>

class CPageCheckList : public CReportList {
    Q_OBJECT
public:
    explicit CPageCheckList(QWidget* parent = nullptr);
    // For a dialog template's DlgKind::Custom item.
    static QWidget* New(QWidget* parent) { return new CPageCheckList(parent); }

    // The two columns under their headings, and one row per page 1..pageCount ("%d"), every box
    // ticked or not; earlier rows go.
    void SetPages(const QString& checkHeading, const QString& pageHeading, int pageCount, bool ticked);
    // Ticks or clears every row's box.
    void SetAllTicked(bool ticked);
    // The numbers of the ticked rows (row + 1), in row order.
    std::vector<int> TickedPages() const;
};
