#pragma once
// The rows of the fax list. A folder may hold a hundred thousand faxes, so a row keeps only the
// record id, its folder and whether it is unread; the column texts of the rows being looked at
// are read from the database when asked for and kept in a bounded cache.
#include "FaxListColumns.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <vector>

class CFaxListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The record id of a row, under this role in every column.
    static constexpr int RecIdRole = Qt::UserRole;

    explicit CFaxListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts by the column's sort keys; rows of equal keys keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Changes a column's heading (the time column is titled by the folder shown).
    void SetHeading(int column, const QString& text);
    // Inserts a row at the top; its texts are taken from the record.
    void AddRecordRow(const Record_s& rec, int folderId);
    // Puts rows of records above the rows there, the last one first, as one row each added to the
    // top would: the records' ids with their SubType flags as text (as a listing of that one
    // column gives them), the read bit telling the unread ones.
    void AddRecordRows(const std::vector<std::pair<int, QString>>& subTypes, int folderId);
    // Rewrites the row of rec.RecID, when there is one.
    void UpdateRecordRow(const Record_s& rec, int folderId);
    void RemoveRecordRow(int recId);
    int FindRowByRecID(int recId) const;
    int RecIdAt(int row) const;
    bool IsUnreadAt(int row) const;
    void DeleteAllItems();
    // New caches of users, seals and contacts; the texts are read again when next shown.
    void ReloadCaches();
    // The text of one cell.
    QString Text(int row, int column) const;

private:
    struct Row {
        int recId;
        int folderId;
        bool unread;
    };
    const QStringList& RowTexts(const Row& row) const;
    QStringList TextsOf(const Record_s& rec, int folderId) const;
    void CacheTexts(int recId, QStringList texts) const;

    std::vector<Row> m_rows;
    FaxListCaches m_caches;
    QString m_headings[FAX_LIST_COLUMNS];
    mutable QHash<int, QStringList> m_texts;
};
