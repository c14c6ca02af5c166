/*
 * Adds in-place editing, row values and typed sorting to a report list. Each row item stores the
 * address of a record owned by the list, so a row can be found again after sorting has moved it;
 * settings per column live in ColumnInfo objects. BeginEdit first ends an open edit, then places
 * and fills the column's editor. EndEdit hides it, lets the end callback decide and stores the
 * text. Double-clicks and Tab lead to BeginEdit, while a CellEditEndEvent leads to EndEdit.
 */
#include "CListCtrlCell.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLocale>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace {

// Used on column 0 of each row for the address of its ItemData, leaving Qt::UserRole itself free.
constexpr int kRecordRole = Qt::UserRole + 1;

// The value a decimal text starts with: blanks, a sign and digits, clamped to 32 bits.
long long LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    // The cap at 2^31 keeps a long run of digits from overflowing, yet leaves room for
    // -2147483648. A positive value is brought down to 2147483647 by the final clamp.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = qMin<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 31);
    value = negative ? -value : value;
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

// A text that is exactly the decimal rendering of a 32-bit integer ("12", "-5", "0"; not "012",
// "+5", " 7" or "12a").
bool PlainInteger(const QString& text, long long& value)
{
    // The comparison also rejects numbers beyond 32 bits: "99999999999" is clamped to 2147483647,
    // whose text differs, so it counts as text.
    value = LeadingInteger(text);
    return !text.isEmpty() && text == QString::number(value);
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Numbers by value before everything else, the rest as texts: one consistent order, so that a
// column of numbers with a few words in it still sorts 9 before 10.
int NumbersThenTexts(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    long long x, y;
    const bool ax = PlainInteger(a, x), by = PlainInteger(b, y);
    // Both values fit in 32 bits, so their 64-bit difference cannot overflow. "9" and "10" give
    // -1, and either of them comes before "abc".
    if (ax && by)
        return x != y ? Sign(x - y) : QString::compare(a, b, cs);
    if (ax != by)
        return ax ? -1 : 1;
    return QString::compare(a, b, cs);
}

// The first format that fits wins, the locale's own before the fixed ones, so an ambiguous date is
// read the locale's way. A text without a time counts as midnight; an invalid result means that no
// format fitted.
QDateTime ParseDateTime(const QString& text)
{
    const QLocale locale;
    for (const QString& format : {locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat),
                                  locale.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd"),
                                  QStringLiteral("yyyy/M/d H:mm:ss"), QStringLiteral("yyyy/M/d H:mm"), QStringLiteral("yyyy/M/d")}) {
        const QDateTime parsed = locale.toDateTime(text.trimmed(), format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime();
}

} // namespace

CListCtrlCell::CListCtrlCell(QWidget* parent) : CReportList(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column, true); });
}

void CListCtrlCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Outside the rows the index is invalid and no edit begins; the owner gets the double-click.
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    // Beside or below the rows the column still comes from the horizontal position, so the owner
    // can receive row -1 with a real column.
    const int column = index.isValid() ? index.column() : header()->logicalIndexAt(event->position().toPoint().x());
    // BeginEdit ends an open edit before it checks the row, so a left double-click on empty space
    // also accepts the current edit.
    if (event->button() == Qt::LeftButton && BeginEdit(row, column))
        return;
    emit DblClick(row, column);
    CReportList::mouseDoubleClickEvent(event);
}

// The editor may be a child of the viewport by now, so the hook lets go of it before the base
// class destroys its children.
CListCtrlCell::~CListCtrlCell() { m_msgHook.Detach(); }

int CListCtrlCell::InsertItem(int row, const QString& text)
{
    // Out-of-range rows are clamped: with 3 rows, -1 inserts at 0 and 99 appends at 3. The row
    // actually used is returned.
    row = qBound(0, row, GetItemCount());
    auto* item = new QTreeWidgetItem(QStringList{text});
    m_arrItemData.push_back(std::make_unique<ItemData>());
    // The item holds only the address and m_arrItemData owns the record. Moving the item during a
    // sort therefore keeps its value attached.
    item->setData(0, kRecordRole, QVariant::fromValue(quintptr(m_arrItemData.back().get())));
    insertTopLevelItem(row, item);
    return row;
}

// Null for a row that does not exist and for an item that was added without a record.
CListCtrlCell::ItemData* CListCtrlCell::RowRecord(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? reinterpret_cast<ItemData*>(item->data(0, kRecordRole).value<quintptr>()) : nullptr;
}

int CListCtrlCell::FindRow(const ItemData* record) const
{
    for (int row = 0; record && row < GetItemCount(); ++row)
        if (RowRecord(row) == record)
            return row;
    return -1;
}

void CListCtrlCell::SetRowData(int row, quintptr value)
{
    if (ItemData* record = RowRecord(row)) {
        record->value = value;
        return;
    }
    // A row without a record gets one (kept with the others even when the row does not exist).
    m_arrItemData.push_back(std::make_unique<ItemData>());
    m_arrItemData.back()->value = value;
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, kRecordRole, QVariant::fromValue(quintptr(m_arrItemData.back().get())));
}

quintptr CListCtrlCell::GetRowData(int row) const
{
    const ItemData* record = RowRecord(row);
    return record ? record->value : 0;
}

void CListCtrlCell::DeleteAllItems()
{
    // The items go first, so that none is left holding the address of a freed record.
    clear();
    m_arrItemData.clear();
}

// Half as much again as the text needs: a text 80 pixels wide gives 120.
int CListCtrlCell::CalcColumnWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text) * 3 / 2; }

CListCtrlCell::ColumnInfo* CListCtrlCell::Column(int column) const
{
    for (const auto& info : m_arrColumnInfo)
        if (info->column == column)
            return info.get();
    return nullptr;
}

// Finds or creates the settings of a column. Each one is allocated separately, so m_pCurEdit and
// other pointers to them stay valid when the vector grows.
CListCtrlCell::ColumnInfo* CListCtrlCell::TakeColumn(int column)
{
    if (ColumnInfo* info = Column(column))
        return info;
    m_arrColumnInfo.push_back(std::make_unique<ColumnInfo>());
    m_arrColumnInfo.back()->column = column;
    return m_arrColumnInfo.back().get();
}

// Replaces the editing part of the column's settings and leaves its sort settings alone. The
// editor stays hidden until BeginEdit shows it.
void CListCtrlCell::SetColumnEditCallbacks(int column, CellEditCallback beginEdit, CellEditCallback endEdit, QWidget* editor)
{
    ColumnInfo* info = TakeColumn(column);
    info->beginEdit = beginEdit;
    info->endEdit = endEdit;
    info->editor = editor;
    if (editor)
        editor->hide();
}

void CListCtrlCell::SetColumnType(int column, int sortFlags, int sortType)
{
    // A column that never passes this check keeps sort flags of 0, and SortByColumn refuses it.
    if (column < 0 || column >= GetColumnCount() || !(sortFlags & (1 | 2 | 4)))
        return;
    ColumnInfo* info = TakeColumn(column);
    info->sortFlags = sortFlags;
    info->sortType = sortType;
}

int CListCtrlCell::CompareCellTexts(const QString& a, const QString& b, int sortType)
{
    switch (sortType) {
    // All rows compare equal, and the stable sort then leaves their order as it was.
    case 0:
        return 0;
    case 1:
    case 2:
        // Only the leading number counts, so "12a" equals "12" and a text without digits counts as
        // 0.
        return Sign(LeadingInteger(a) - LeadingInteger(b));
    case 4:
        return NumbersThenTexts(a, b, Qt::CaseSensitive);
    case 5:
        return QString::compare(a, b, Qt::CaseInsensitive);
    case 6:
        return NumbersThenTexts(a, b, Qt::CaseInsensitive);
    case 7: {
        // Dates in order, then texts that are no date, among themselves as texts.
        const QDateTime x = ParseDateTime(a), y = ParseDateTime(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (y < x ? 1 : 0);
        if (x.isValid() != y.isValid())
            return x.isValid() ? -1 : 1;
        return QString::compare(a, b);
    }
    default:
        return QString::compare(a, b);
    }
}

bool CListCtrlCell::SortByColumn(int column, bool toggle)
{
    ColumnInfo* info = Column(column);
    if (!info || info->sortFlags == 0)
        return false;
    // A column with only flag 4 is first made descending and then flipped, so its first header
    // click sorts ascending: 4 becomes 6, then 5. The next click gives 6, descending. Without
    // toggle the current direction is kept.
    if (info->sortFlags & 4) {
        if (!(info->sortFlags & (1 | 2)))
            info->sortFlags |= 2;
        if (toggle)
            info->sortFlags ^= (1 | 2);
    }
    m_nSortColumn = column;
    const int direction = (info->sortFlags & 1) ? 1 : -1;
    // The items are taken out of the tree, not copied, so their record addresses and other data
    // move with them.
    QList<QTreeWidgetItem*> rows;
    while (topLevelItemCount() > 0)
        rows << takeTopLevelItem(0);
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        // Multiplying by the direction keeps the comparison strict both ways, so equal rows hold
        // their relative order in descending sorts too.
        return direction * CompareCellTexts(a->text(column), b->text(column), info->sortType) < 0;
    });
    addTopLevelItems(rows);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, (info->sortFlags & 1) ? Qt::AscendingOrder : Qt::DescendingOrder);
    return true;
}

// Scrolls the cell into view and returns its place in viewport coordinates, or a null rectangle
// for a missing row. The vertical scroll must come before the item's rectangle is read.
QRect CListCtrlCell::GetCellEditRect(int row, int column)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return QRect();
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    const int w = viewport()->width();
    QRect cell = visualItemRect(item);
    cell.setLeft(header()->sectionViewportPosition(column));
    cell.setWidth(header()->sectionSize(column));
    // With a viewport of 200 and a cell from 150 to 249, the bar moves by 249 + 1 - 200 = 50 and
    // the cell then ends at 199. A cell wider than the viewport is aligned by its left edge
    // instead.
    if (cell.right() >= w)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (cell.width() > w ? cell.left() : cell.right() + 1 - w));
    // The scroll bar may have stopped at its limit, so the position is read back, not calculated.
    cell.moveLeft(header()->sectionViewportPosition(column));
    if (cell.left() < 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
        cell.moveLeft(header()->sectionViewportPosition(column));
    }
    cell.setRight(qMin(cell.right(), w - 4 - 1));
    return cell;
}

bool CListCtrlCell::BeginEdit(int row, int column)
{
    // Ending the previous edit can sort the list again and move the target row. Its record is
    // remembered beforehand and looked up afterwards to get the new row number.
    const ItemData* record = RowRecord(row);
    EndEdit(1);
    if (record)
        row = FindRow(record);
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return false;
    const QRect cell = GetCellEditRect(row, column);
    ColumnInfo* info = Column(column);
    if (!info || (!info->beginEdit && !info->editor)) {
        m_pCurEdit = nullptr;
        return false;
    }
    m_pCurEdit = info;
    m_nEditRow = m_nNavRow = row;
    m_nEditCol = m_nNavCol = column;
    QString text = GetItemText(row, column);
    // The callback receives the address of the editor pointer, so it can supply an editor for this
    // cell or refuse the edit by setting it to null. It is also responsible for filling the
    // editor; the "text" property is used only when there is no callback.
    if (info->beginEdit)
        info->beginEdit(&info->editor, row, column, &text, GetRowData(row), this, 1);
    if (!info->editor) {
        m_pCurEdit = nullptr;
        return false;
    }
    clearSelection();
    if (!info->beginEdit)
        info->editor->setProperty("text", text);
    info->editor->setParent(viewport());
    info->editor->setGeometry(cell);
    info->editor->show();
    info->editor->setFocus(Qt::OtherFocusReason);
    WatchEditorKeys(info->editor);
    // EndEdit does nothing unless Detach returns true, so it takes effect for this edit only from
    // here on.
    m_msgHook.Attach(info->editor, this);
    return true;
}

void CListCtrlCell::EndEdit(int accept)
{
    // Ending hides the editor and moves the focus, which must not end the edit again.
    if (m_bEnding || !m_msgHook.Detach())
        return;
    m_bEnding = true;
    ColumnInfo* info = m_pCurEdit;
    if (info && info->editor) {
        info->editor->hide();
        const bool rowExists = m_nEditRow >= 0 && m_nEditRow < GetItemCount();
        QString text;
        quintptr value = 0;
        if (rowExists) {
            text = GetItemText(m_nEditRow, m_nEditCol);
            value = GetRowData(m_nEditRow);
        } else {
            // The row was removed during the edit. The callback still runs, but is told that
            // nothing is accepted, and no text is stored.
            accept = 0;
        }
        // The callback gets the cell's old text and may replace it; its result decides whether
        // that text is stored.
        if (info->endEdit)
            accept = info->endEdit(&info->editor, m_nEditRow, m_nEditCol, &text, value, this, accept);
        else if (info->editor)
            text = info->editor->property("text").toString();
        if (accept != 0 && rowExists)
            SetItemText(m_nEditRow, m_nEditCol, text);
        // The changed text may belong elsewhere in the order; passing false sorts again without
        // flipping the direction.
        if (accept == -1)
            SortByColumn(m_nEditCol, false);
        setFocus(Qt::OtherFocusReason);
    }
    m_pCurEdit = nullptr;
    m_bEnding = false;
}

void CListCtrlCell::WatchEditorKeys(QWidget* editor)
{
    // Keys go to the focused widget, which may be a child of the editor, so the children are
    // watched as well. Installing the same filter again for the next edit does not make it run
    // twice.
    editor->installEventFilter(this);
    for (QWidget* child : editor->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool CListCtrlCell::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_pCurEdit && m_pCurEdit->editor) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (tab && !(key->modifiers() & Qt::ControlModifier) && widget &&
            (widget == m_pCurEdit->editor || m_pCurEdit->editor->isAncestorOf(widget))) {
            // The list moves the editor when the key reaches it.
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
            return true;
        }
    }
    return CReportList::eventFilter(watched, event);
}

bool CListCtrlCell::event(QEvent* event)
{
    if (event->type() == CellEditEndEvent::kType) {
        EndEdit(static_cast<CellEditEndEvent*>(event)->Accept());
        return true;
    }
    // Tab is caught here because QWidget::event uses it to change the focus before keyPressEvent
    // would see it. When TabNavigate finds no further cell, the base class gets the key and can
    // move the focus on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & Qt::ControlModifier) &&
            TabNavigate(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)))
            return true;
    }
    return CReportList::event(event);
}

// Tries cells in reading order, or in reverse, until one begins an edit. In a list of 3 columns,
// forward from row 0, column 2 goes to row 1, column 0. Passing the last or first row returns
// false, with no wrap-around.
bool CListCtrlCell::TabNavigate(bool backwards)
{
    const int rows = GetItemCount(), columns = GetColumnCount();
    if (rows <= 0 || columns <= 0)
        return false;
    const int step = backwards ? -1 : 1;
    int row = m_nNavRow, column = m_nNavCol;
    for (;;) {
        // With no valid current cell, such as the initial -1, the search begins at the first cell,
        // or at the last one when going backwards, and that cell itself is tried.
        if (row < 0 || row >= rows || column < 0 || column >= columns) {
            row = backwards ? rows - 1 : 0;
            column = backwards ? columns - 1 : 0;
        } else {
            column += step;
            if (column < 0 || column >= columns) {
                row += step;
                column = backwards ? columns - 1 : 0;
            }
        }
        if (row < 0 || row >= rows)
            return false;
        if (BeginEdit(row, column))
            return true;
    }
}
