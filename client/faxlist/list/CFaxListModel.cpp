/*
 * Serves the rows of a fax table to a Qt view while holding only a record id, a folder id and an
 * unread flag for each row. The column texts are built when a cell is asked for, by reading the
 * record from the database, and are then kept in a bounded cache keyed by record id. Adding,
 * updating and removing rows changes that row list between the signals Qt expects, so attached
 * views follow. Sorting reads the sort values folder by folder and then rearranges the row list,
 * and the text cache stays valid because it does not depend on row positions.
 */
#include "CFaxListModel.h"

#include "CDBFaxRec.h"
#include "CommonText.h"
#include "UiString.h"

#include <QFont>

#include <algorithm>
#include <map>
#include <numeric>

namespace {
// Enough for several screens of rows; the cache starts again when it is full.
constexpr int kTextCacheRows = 4096;
} // namespace

CFaxListModel::CFaxListModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (int c = 0; c < FAX_LIST_COLUMNS; ++c)
        m_headings[c] = LoadUiString(FaxColumnHeadingId(c));
    // Column texts are built with these caches, so they are loaded before a row can be added.
    m_caches.Load();
}

int CFaxListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CFaxListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FAX_LIST_COLUMNS;
}

QVariant CFaxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // value() gives an empty string when the column lies outside the list.
        return RowTexts(row).value(index.column());
    case Qt::FontRole:
        // The flag is kept in the row, so the font is answered without reading the record.
        if (row.unread) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case RecIdRole:
        return row.recId;
    default:
        return QVariant();
    }
}

QVariant CFaxListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FAX_LIST_COLUMNS)
        return m_headings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CFaxListModel::SetHeading(int column, const QString& text)
{
    if (column < 0 || column >= FAX_LIST_COLUMNS || m_headings[column] == text)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QStringList CFaxListModel::TextsOf(const Record_s& rec, int folderId) const
{
    QStringList texts;
    texts.reserve(FAX_LIST_COLUMNS);
    for (int c = 0; c < FAX_LIST_COLUMNS; ++c)
        texts.push_back(FaxColumnText(rec, folderId, c, m_caches));
    return texts;
}

// A new id arriving at a full cache empties it first: with 4096 entries held, the next new id ends
// up as the only one. An id already present is just replaced. Either way, references handed out
// earlier by RowTexts must not be used afterwards.
void CFaxListModel::CacheTexts(int recId, QStringList texts) const
{
    if (m_texts.size() >= kTextCacheRows && !m_texts.contains(recId))
        m_texts.clear();
    m_texts.insert(recId, std::move(texts));
}

// Returns a reference into the cache, to be used at once and not kept across another call that may
// change the cache.
const QStringList& CFaxListModel::RowTexts(const Row& row) const
{
    auto it = m_texts.constFind(row.recId);
    if (it != m_texts.constEnd())
        return *it;
    Record_s rec;
    // A record that is gone from the table shows empty texts until its row is removed.
    QStringList texts = CDBFaxRec::GetFaxRecByRecID(rec, row.recId) ? TextsOf(rec, row.folderId)
                                                                      : QStringList(FAX_LIST_COLUMNS, QString());
    CacheTexts(row.recId, std::move(texts));
    // The lookup cannot fail, because CacheTexts clears before it inserts, never after.
    return *m_texts.constFind(row.recId);
}

QString CFaxListModel::Text(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    return RowTexts(m_rows[size_t(row)]).value(column);
}

void CFaxListModel::AddRecordRow(const Record_s& rec, int folderId)
{
    beginInsertRows(QModelIndex(), 0, 0);
    // Bit 0 of SubType means read: 6 gives an unread row, 7 a read one.
    m_rows.insert(m_rows.begin(), Row{rec.RecID, folderId, (rec.SubType & 1) == 0});
    CacheTexts(rec.RecID, TextsOf(rec, folderId));
    endInsertRows();
}

// Gives the same row order as calling AddRecordRow for each pair in turn, but with one signal and
// one rebuild of the list. Ids 1, 2, 3 come out as 3, 2, 1 above the existing rows. No texts are
// made here; RowTexts reads them once a cell is asked for.
void CFaxListModel::AddRecordRows(const std::vector<std::pair<int, QString>>& subTypes, int folderId)
{
    if (subTypes.empty())
        return;
    // Qt takes the last row inclusively, so an empty input has to return before this.
    beginInsertRows(QModelIndex(), 0, int(subTypes.size()) - 1);
    std::vector<Row> rows;
    rows.reserve(subTypes.size() + m_rows.size());
    for (auto it = subTypes.rbegin(); it != subTypes.rend(); ++it)
        rows.push_back(Row{it->first, folderId, (ReadLeadingInt(it->second) & 1) == 0});
    rows.insert(rows.end(), m_rows.begin(), m_rows.end());
    m_rows.swap(rows);
    endInsertRows();
}

// Rewrites the row in place from the record passed in, without reading the table again. The row
// keeps its position even if the sorted column changed, and a record that is not listed is
// ignored.
void CFaxListModel::UpdateRecordRow(const Record_s& rec, int folderId)
{
    const int row = FindRowByRecID(rec.RecID);
    if (row < 0)
        return;
    Row& r = m_rows[size_t(row)];
    r.folderId = folderId;
    r.unread = (rec.SubType & 1) == 0;
    CacheTexts(rec.RecID, TextsOf(rec, folderId));
    emit dataChanged(index(row, 0), index(row, FAX_LIST_COLUMNS - 1));
}

void CFaxListModel::RemoveRecordRow(int recId)
{
    const int row = FindRowByRecID(recId);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    m_texts.remove(recId);
    endRemoveRows();
}

// A linear search that returns the first match, or -1 when the record has no row.
int CFaxListModel::FindRowByRecID(int recId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].recId == recId)
            return int(i);
    return -1;
}

// Returns 0 for a row out of range.
int CFaxListModel::RecIdAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].recId : 0;
}

bool CFaxListModel::IsUnreadAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].unread;
}

void CFaxListModel::DeleteAllItems()
{
    beginResetModel();
    m_rows.clear();
    m_texts.clear();
    endResetModel();
}

// The kept texts were built with the old caches and are dropped with them. No signal is sent, so a
// view shows the new texts only when it next asks for them.
void CFaxListModel::ReloadCaches()
{
    m_caches.Load();
    m_texts.clear();
}

void CFaxListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= FAX_LIST_COLUMNS || m_rows.size() < 2)
        return;
    // One read per folder of the rows instead of one per row: the column's key of every record.
    std::map<int, std::vector<size_t>> rowsOfFolder;
    for (size_t i = 0; i < m_rows.size(); ++i)
        rowsOfFolder[m_rows[i].folderId].push_back(i);
    // A row whose record the reads below do not return keeps its default key and is still sorted,
    // so no row is lost.
    std::vector<FaxSortKey> keys(m_rows.size());
    for (const auto& [folderId, rows] : rowsOfFolder) {
        // Maps each record id to its row, because the reads cover the whole folder and may return
        // records that are not listed; those are skipped.
        QHash<int, size_t> rowOfRec;
        rowOfRec.reserve(qsizetype(rows.size()));
        for (size_t i : rows)
            rowOfRec.insert(m_rows[i].recId, i);
        // A column made from one stored field reads that field alone: a folder of a hundred
        // thousand records is sorted without reading their whole records.
        if (const char* field = FaxColumnStoredField(column)) {
            std::vector<std::pair<int, QString>> values;
            CDBFaxRec::GetFaxRecColumn(values, folderId, QString::fromLatin1(field));
            for (const auto& [recId, value] : values) {
                auto it = rowOfRec.constFind(recId);
                if (it != rowOfRec.constEnd())
                    keys[*it] = FaxColumnSortKey(FaxColumnFieldText(column, value, folderId, m_caches), column);
            }
            continue;
        }
        std::vector<Record_s> recs;
        CDBFaxRec::GetFaxRecs(recs, folderId);
        for (const Record_s& rec : recs) {
            auto it = rowOfRec.constFind(rec.RecID);
            if (it != rowOfRec.constEnd())
                keys[*it] = FaxColumnSortKey(FaxColumnText(rec, folderId, column, m_caches), column);
        }
    }
    std::vector<size_t> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), size_t(0));
    // Descending order tests c > 0 instead of reversing the result, so rows with equal keys keep
    // their current order in both directions.
    std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) {
        const int c = CompareFaxSortKeys(keys[a], keys[b]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of perm: perm lists old rows in new order, newRowOf gives the new row of each
    // old one. With perm {2, 0, 1}, old row 2 moves to the top and newRowOf is {1, 2, 0}.
    std::vector<int> newRowOf(m_rows.size());
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        newRowOf[perm[i]] = int(i);
        sorted.push_back(m_rows[perm[i]]);
    }
    m_rows.swap(sorted);
    // Views hold selections and the current item as persistent indexes. They must be moved with
    // their rows before layoutChanged is sent, or they would point at whatever record now stands
    // in the old position.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& idx : persistent)
        moved.push_back(index(newRowOf[size_t(idx.row())], idx.column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
