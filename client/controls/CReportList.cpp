/*
 * Sets up a flat tree widget as a table and gives access to its cells by row and column. A row
 * index outside the list is harmless: writing does nothing and reading gives an empty string.
 */
#include "CReportList.h"
#include <QHeaderView>

#include <algorithm>

CReportList::CReportList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
}

void CReportList::SetItemText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

QString CReportList::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CReportList::FitColumnsToTexts()
{
    for (int column = 0; column + 1 < columnCount(); ++column) {
        if (header()->isSectionHidden(column))
            continue;
        // Cells needing 90 pixels under a heading needing 120 widen a column of 100 to 120.
        const int needs = std::max(sizeHintForColumn(column), header()->sectionSizeHint(column));
        if (needs > columnWidth(column))
            setColumnWidth(column, needs);
    }
}
