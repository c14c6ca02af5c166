#pragma once
// Comma-separated files whose first line names the columns (the batch-sending lists). Fields are
// cut at ','; a field holding an odd number of '"' runs on over the next ',' until the count is
// even; a finished field has every '"' turned into a blank and is trimmed, so quotes vanish and
// a doubled quote inside becomes two blanks. Fields beyond the header's columns are ignored; a
// line with fewer fields leaves the later columns without an element, so columns may differ in
// length. The lines are kept as rows too, for readers that must keep a line's fields together.
// A header without ',' (one column) and an empty file are refused.
#include <QString>
#include <QStringList>

#include <vector>

class CCsvReader
{
public:
    explicit CCsvReader(const QString& path = QString());
    ~CCsvReader();
    CCsvReader(const CCsvReader&) = delete;
    CCsvReader& operator=(const CCsvReader&) = delete;

    // Reads the whole file (path, or the stored path when empty) into the columns, dropping any
    // earlier load. The bytes are UTF-8 when they are valid UTF-8 (a byte order mark dropped),
    // else text in the system's code page. False when there is no path, the file cannot be read or the header has no ','.
    bool Load(const QString& path = QString());
    // The first column whose header equals header exactly, header first, into out (replaced);
    // false when nothing is loaded or no header matches.
    bool GetColumn(const QString& header, QStringList& out) const;
    // The position of the column GetColumn finds for header; -1 when none.
    int ColumnIndex(const QString& header) const;
    // The fields of each line after the header, in file order, empty lines included: a line with
    // fewer fields than columns has fewer fields here, the first ones, and no others.
    const std::vector<QStringList>& Rows() const { return m_rows; }
    // Drops the columns and the rows.
    void Free();
    int GetColumnCount() const { return m_nColumns; }
    // Lines read after the header, empty ones included.
    int GetRowCount() const { return m_nRows; }

    // 0 for a line without ','; else the number of ',' plus one.
    static int CountFields(const QString& line);
    // Appends the fields of one line to the first count columns; false for an empty line or no
    // columns.
    static bool SplitLine(const QString& line, std::vector<QStringList>& columns, int count);

private:
    QString m_strPath;
    std::vector<QStringList> m_columns;
    std::vector<QStringList> m_rows;
    int m_nColumns = 0;
    int m_nRows = 0;
};
