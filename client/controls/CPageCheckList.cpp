/*
 * Fills a report list with one checkable row per page and reads the ticks back. The rows
 * themselves hold the state, and a row's position stands for its page number, so TickedPages
 * relies on the rows keeping the order in which SetPages added them.
 */
#include "CPageCheckList.h"

#include <QHeaderView>

CPageCheckList::CPageCheckList(QWidget* parent) : CReportList(parent)
{
    header()->setStretchLastSection(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CPageCheckList::SetPages(const QString& checkHeading, const QString& pageHeading, int pageCount, bool ticked)
{
    clear();
    setColumnCount(2);
    setHeaderLabels({checkHeading, pageHeading});
    for (int page = 1; page <= pageCount; ++page) {
        auto* row = new QTreeWidgetItem(this);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        row->setText(1, QString::number(page));
    }
}

void CPageCheckList::SetAllTicked(bool ticked)
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<int> CPageCheckList::TickedPages() const
{
    std::vector<int> pages;
    // Ticks in rows 0 and 2 come back as pages 1 and 3.
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->checkState(0) == Qt::Checked)
            pages.push_back(row + 1);
    return pages;
}
