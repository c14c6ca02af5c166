/*
 * A report list whose selection is either the highlighted rows or the ticked ones, depending on
 * m_bCheckBoxMode. A walk starts with GetFirstSelectedItemPosition and hands the position to
 * GetNextSelectedItem until it becomes 0. In check-box mode the real place is kept in
 * m_nScanIndex, so one list can serve only one such walk at a time. A header click goes through
 * SortByColumn to the items' own comparison, which calls back into OnCompareItems.
 */
#include "CSortListCtrl.h"
#include <QHeaderView>
#include <stdexcept>

namespace {

// Items order by their texts in the list's sort column, ignoring case.
class SortItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // The cast holds because InsertItem, which creates these items, puts them into a
        // CSortListCtrl.
        const auto* list = static_cast<const CSortListCtrl*>(treeWidget());
        return list->OnCompareItems(this, &other, list->sortColumn()) < 0;
    }
};

} // namespace

CSortListCtrl::CSortListCtrl(QWidget* parent) : CReportList(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(header(), &QHeaderView::sectionClicked, this, &CSortListCtrl::SortByColumn);
    // Highlighted rows look the same whether or not the list has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    setPalette(colours);
}

bool CSortListCtrl::IsTicked(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    if (!item)
        return false;
    // An item without a box counts as ticked, as only the empty box means "not ticked".
    const QVariant state = item->data(0, Qt::CheckStateRole);
    // A partially checked box also counts as ticked, since only Unchecked is excluded.
    return !state.isValid() || state.toInt() != Qt::Unchecked;
}

void CSortListCtrl::SetTicked(int index, bool ticked)
{
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        // The flag lets the user toggle the box; setting the state gives a box to an item that had
        // none.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

int CSortListCtrl::GetSelectedCount() const
{
    if (!m_bCheckBoxMode)
        return int(selectedItems().size());
    int count = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        count += IsTicked(i) ? 1 : 0;
    return count;
}

POSITION CSortListCtrl::GetFirstSelectedItemPosition()
{
    // Here the position is only a non-zero mark; the scan itself restarts at row 0.
    if (m_bCheckBoxMode) {
        m_nScanIndex = 0;
        return GetSelectedCount() > 0 ? 1 : 0;
    }
    // A position is the row plus one, so that row 0 differs from "none".
    for (int i = 0; i < GetItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            return i + 1;
    return 0;
}

int CSortListCtrl::GetNextSelectedItem(POSITION& pos)
{
    const int count = GetItemCount();
    if (!m_bCheckBoxMode) {
        // The position already names the row to return, so this call only looks ahead for the one
        // after it. With rows 1 and 4 highlighted the walk starts at 2, returns 1 and sets 5, then
        // returns 4 and sets 0. The caller must stop at 0, as a call with 0 returns -1.
        const int index = pos - 1;
        pos = 0;
        for (int i = index + 1; i < count; ++i)
            if (topLevelItem(i)->isSelected()) {
                pos = i + 1;
                break;
            }
        return index;
    }
    // With rows 0 and 3 of five ticked, the first call returns 0 and parks the scan on 3; the
    // second returns 3, finds no further row and sets the position to 0. The parked row is tested
    // again, as it may have been unticked in between.
    int found = m_nScanIndex;
    while (found < count && !IsTicked(found))
        ++found;
    // Nothing ticked is left: the walk ends, and the returned 0 does not stand for row 0.
    if (found >= count) {
        pos = 0;
        m_nScanIndex = 0;
        return 0;
    }
    // Park the scan on the following ticked item, so that the loop sees each one once.
    int next = found + 1;
    while (next < count && !IsTicked(next))
        ++next;
    if (next < count) {
        m_nScanIndex = next;
    } else {
        pos = 0;
        m_nScanIndex = 0;
    }
    return found;
}

void CSortListCtrl::InvertCheckAll()
{
    for (int i = GetItemCount() - 1; i >= 0; --i)
        SetTicked(i, !IsTicked(i));
}

void CSortListCtrl::ToggleCheckAll()
{
    // One unticked row is enough to tick them all; only a fully ticked list is cleared.
    bool all = true;
    for (int i = 0; i < GetItemCount() && all; ++i)
        all = IsTicked(i);
    for (int i = 0; i < GetItemCount(); ++i)
        SetTicked(i, !all);
}

void CSortListCtrl::InvertCheckSelected()
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            SetTicked(i, !IsTicked(i));
}

void CSortListCtrl::ToggleCheckSelected()
{
    // Works on the highlighted rows even in check-box mode. With none highlighted, nothing
    // changes.
    bool all = true;
    for (int i = 0; i < GetItemCount(); ++i)
        if (topLevelItem(i)->isSelected() && !IsTicked(i))
            all = false;
    for (int i = 0; i < GetItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            SetTicked(i, !all);
}

int CSortListCtrl::InsertItem(int index, const QString& text)
{
    // Sized for the row count after this insertion, with added slots zeroed, so the new row has a
    // slot in the array.
    m_arrItemData.resize(size_t(GetItemCount()) + 1);
    // The count itself is allowed and means append: index 99 in a list of three becomes 3, and the
    // caller gets 3 back.
    index = qBound(0, index, GetItemCount());
    auto* item = new SortItem(QStringList{text});
    insertTopLevelItem(index, item);
    return index;
}

void CSortListCtrl::SetItemDataEx(int index, qint32 value)
{
    // The index just past the end appends. A larger or negative one makes at() throw
    // std::out_of_range.
    if (index == int(m_arrItemData.size()))
        m_arrItemData.push_back({index, value});
    else
        m_arrItemData.at(size_t(index)) = {index, value};
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setData(0, Qt::UserRole, value);
}

qint32 CSortListCtrl::GetItemDataEx(int index) const
{
    if (index < 0 || index >= int(m_arrItemData.size()))
        throw std::out_of_range("list item value index");
    return m_arrItemData[size_t(index)].nValue;
}

qint32 CSortListCtrl::GetItemData(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    // A missing row gives 0 here, where GetItemDataEx throws. This copy lives in the item and
    // moves with it when the list is sorted.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

int CSortListCtrl::CalcColumnWidth(const QString& text) const { return 2 * fontMetrics().horizontalAdvance(text); }

int CSortListCtrl::OnCompareItems(const QTreeWidgetItem* first, const QTreeWidgetItem* second, int column) const
{
    return QString::compare(first->text(column), second->text(column), Qt::CaseInsensitive);
}

void CSortListCtrl::SortByColumn(int column)
{
    // Clicking column 2 three times gives ascending, descending, ascending; another column starts
    // ascending again. The initial column of -1 makes the very first click ascending.
    m_nSortOrder = column == m_nSortColumn && m_nSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_nSortColumn = column;
    sortItems(column, m_nSortOrder);
    header()->setSortIndicatorShown(false);
}
