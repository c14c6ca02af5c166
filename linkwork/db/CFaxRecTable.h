#pragma once
// The statements of the two fax record tables (TCFaxRecord and TCFaxRecordTemp), which have the
// same columns and differ only in their name; CDBFaxRec and CDBFaxOrder call these with theirs.
#include "CDBCondition.h"
#include "Records.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

template <class Rec>
class CDBColumns;

class CFaxRecTable
{
public:
    // Appends the rows of "SELECT * FROM table WHERE <where>" (where may be null: every row);
    // false when there is none. ok (when given) is false when the rows could not be read.
    static bool Append(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out,
                       bool* ok = nullptr);
    // The same rows in place of what out held (its records are read over, not made anew);
    // false and out empty when there is none. ok (when given) is false when the rows could not
    // be read (no database, an engine error): no row alone does not tell.
    static bool Assign(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out,
                       bool* ok = nullptr);
    // The id and the value of one column (named in any case), as text, of every row of
    // "... WHERE <where>", in table order, in place of what out held: one column of many rows
    // without their whole records. False, out empty, when the table has no such column or no row
    // matches; ok (when given) is false when the rows could not be read.
    static bool ReadColumn(const char* table, const char* where, const DaoParams& params, const QString& column,
                           std::vector<std::pair<int, QString>>& out, bool* ok = nullptr);
    // The first row; false and the record untouched when there is none. ok (when given) is false
    // when the row could not be read (no database open, an engine error): only a read that
    // succeeds and finds nothing means there is no such row.
    static bool ReadFirst(const char* table, const char* where, const DaoParams& params, Record_s& rec,
                          bool* ok = nullptr);
    // The value of one column of the record (named in any case) as ReadColumn gives it; empty for
    // a column the table does not have.
    static QString ColumnText(const Record_s& rec, const QString& column);

    // The columns of the fax record tables, in table order.
    static const CDBColumns<Record_s>& Columns();

    // The where of a search (for Append, Assign and RowMeets), its values appended to params;
    // false, with a warning, for a condition on a column the table does not have.
    static bool SearchWhere(const CDBCondition& condition, std::string& where, DaoParams& params);
    // Narrows a search's rows to the records whose approval expression names one of the approvers
    // (byApprovers) and/or whose seal expression names one of the seals (bySeals), whole ids only;
    // with neither, every row stays.
    static void NarrowByFlows(std::vector<Record_s>& rows, const std::vector<unsigned int>& approvers,
                              const std::vector<unsigned int>& seals, bool byApprovers, bool bySeals);
    static bool GetByCondition(const char* table, std::vector<Record_s>& out, const std::vector<unsigned int>& approvers,
                               const std::vector<unsigned int>& seals, const CDBCondition& condition, bool byApprovers,
                               bool bySeals);

    // Whether the record, taken as a row of these tables with the values it holds, meets where
    // (as Append takes it; null: every row does): a record that is not stored as it stands is
    // chosen by the same condition, in the engine, as the stored rows. ok (when given) is false
    // when it could not be told.
    static bool RowMeets(const char* where, const DaoParams& params, const Record_s& rec, bool* ok = nullptr);

    static int Add(const char* table, Record_s& rec);
    static bool Modify(const char* table, Record_s& rec);
    static bool Delete(const char* table, int recId);

private:
    // The rows in place of out[from...]; an error leaves out[0, from) alone and nothing after.
    static bool ReadRows(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out,
                         size_t from, bool* ok = nullptr);
};
