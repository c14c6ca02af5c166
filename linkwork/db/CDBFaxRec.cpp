#include "CDBFaxRec.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CDBSearch.h"
#include "CDBTransaction.h"
#include "CFaxRecTable.h"
#include "CKeptStore.h"
#include "CommonText.h"
#include "SqlBuffer.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <map>

bool CDBFaxRec::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s text,\t\t\t\t\t %s LONGTEXT,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s float,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "RecType", "FolderID", "LastFolderID", "SubType", "TradeID", "SealExp", "SentTime", "FaxID",
        "Type", "OPType", "Title", "FaxServerID", "UserID", "TargetNum", "CCNum", "CutNum", "CopyNum",
        "SendNum", "PickupTime", "HangupTime", "SendOnTime", "SendTime", "RecTime", "EndTime", "PageNum",
        "StorePath", "CheckExp", "BadgeExp", "Status", "Cost", "ResendTime", "SpaceTime", "Priority",
        "AutoPrint", "AuditAlwaysEnable", "CostTime", "CheckTime", "SuccessNum", "FailedNum", "SendStatus",
        "RecCh", "StepNum", "BadgeStepNum", "RecGenDate", "Remark", "Data", "SendCh", "OrderNum",
        "DefaultCC", "MailFax", "CardID");
    if (!CClientDBManager::CreateTableIfMissing(tableName, sql))
        return false;
    // Batch processing looks up every order of a list by its number (ignoring the case of the
    // Latin letters): without an index each lookup reads the whole table. Made for files of
    // older builds as well.
    SqlBuffer index;
    FormatSql(index, "CREATE INDEX IF NOT EXISTS %s_OrderNum ON %s(%s COLLATE NOCASE);", table.constData(),
              table.constData(), "OrderNum");
    return CClientDBManager::Guard("CDBFaxRec::CreateTable", false,
                                   [&] { return CClientDBManager::Execute(index); });
}

namespace {

const char kTable[] = "TCFaxRecord";

// An optional sign and the leading digits, as the C library reads a number; 0 without digits.
long long LeadingNumber(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > INT_MAX)
            value = INT_MAX + 1LL; // saturate; no id is that large
    }
    return negative ? -value : value;
}

// The terms of an expression: blanks removed, split at the step arrows, then at the operators
// and the parentheses.
QStringList FlowTerms(const QString& expression)
{
    QStringList terms;
    QStringList steps;
    const char16_t arrow[] = {u'\u2192', 0};
    SplitStringBy(RemoveSpaces(expression), steps, arrow, false);
    for (const QString& step : steps) {
        QStringList parts;
        SplitStringBy(step, parts, u"&|()", false);
        terms += parts;
    }
    return terms;
}

} // namespace

void ParseFlowIds(const QString& expression, std::vector<unsigned int>& ids)
{
    if (expression.isEmpty())
        return;
    for (const QString& term : FlowTerms(expression)) {
        QStringList pieces;
        SplitString(term, pieces, u'U', false);
        if (!pieces.isEmpty())
            ids.push_back(static_cast<unsigned int>(LeadingNumber(pieces.first())));
    }
}

void ParseFlowUserIds(const QString& expression, std::vector<std::pair<int, int>>& pairs)
{
    if (expression.isEmpty())
        return;
    for (const QString& term : FlowTerms(expression)) {
        QStringList pieces;
        SplitStringBy(term, pieces, u"UB", false);
        if (pieces.size() > 1)
            pairs.emplace_back(int(LeadingNumber(pieces[0])), int(LeadingNumber(pieces[1])));
    }
}

namespace {

using Kept = CKeptStore::Change;

// Whether what is kept for the record may land now: the new records it depends on are stored
// first, so that no end lands before the copy of the numbers it did not reach.
bool MayLand(int recId)
{
    return CKeptStore::LandFirst(recId);
}

// The stored row itself, kept changes aside.
bool ReadRow(Record_s& rec, int recId, bool* ok)
{
    return CFaxRecTable::ReadFirst(kTable, "RecID = :RecID", {{":RecID", recId}}, rec, ok);
}

// The rows "... WHERE <where>" gave (rows[from...]) with the kept changes in them: a row with a
// kept change is taken out, then put back, changed, where the changed row meets the same where,
// in RecID order; a row whose deletion is kept stays out. Every read of the table comes through
// here, so a record is chosen by what it reads as, whichever way it is looked for. A row of the
// list is what entry makes of a record; recIdOf gives it back its record. False when a row with a
// kept change could not be read again (or tested): the rows are then not the whole answer.
template <class Row, class RecIdOf, class Entry>
bool MergeKeptRows(std::vector<Row>& rows, size_t from, const char* where, const DaoParams& params, RecIdOf recIdOf,
                   Entry entry)
{
    const std::map<int, Kept>& kept = CKeptStore::Changes();
    if (kept.empty())
        return true;
    rows.erase(std::remove_if(rows.begin() + std::ptrdiff_t(from), rows.end(),
                              [&](const Row& row) { return kept.count(recIdOf(row)) != 0; }),
               rows.end());
    // A plain variable, not a structured binding: a lambda below captures the id, and C++17 does
    // not let a lambda capture a structured binding.
    for (const auto& keptRow : kept) {
        const int recId = keptRow.first;
        const Kept& change = keptRow.second;
        if (change.deleted)
            continue;
        Record_s row;
        bool read = false;
        if (!ReadRow(row, recId, &read)) {
            if (!read)
                return false;
            continue;
        }
        change.change.ApplyTo(row);
        if (!CFaxRecTable::RowMeets(where, params, row, &read)) {
            if (!read)
                return false;
            continue;
        }
        const auto at = std::find_if(rows.begin() + std::ptrdiff_t(from), rows.end(),
                                     [&](const Row& held) { return recIdOf(held) > recId; });
        rows.insert(at, entry(row));
    }
    return true;
}

// The records of "... WHERE <where>" in place of recs[from...] (from is 0 or recs.size()), with
// the kept changes in them; false when none. ok (when given) is false when they could not be
// read whole, a row with a kept change included: then none is given.
bool ReadMerged(const char* where, const DaoParams& params, std::vector<Record_s>& recs, size_t from,
                bool* ok = nullptr)
{
    bool read = false;
    if (from == 0)
        CFaxRecTable::Assign(kTable, where, params, recs, &read);
    else
        CFaxRecTable::Append(kTable, where, params, recs, &read);
    if (read && !MergeKeptRows(
                    recs, from, where, params, [](const Record_s& row) { return row.RecID; },
                    [](const Record_s& row) { return row; })) {
        read = false;
        recs.erase(recs.begin() + std::ptrdiff_t(from), recs.end());
    }
    if (ok)
        *ok = read;
    return recs.size() > from;
}

// The first record of "... WHERE <where>", with its kept change in it; false and rec untouched
// when there is none; ok as ReadMerged's.
bool ReadFirstMerged(const char* where, const DaoParams& params, Record_s& rec, bool* ok = nullptr)
{
    if (CKeptStore::Changes().empty())
        return CFaxRecTable::ReadFirst(kTable, where, params, rec, ok);
    std::vector<Record_s> rows;
    if (!ReadMerged(where, params, rows, 0, ok))
        return false;
    rec = std::move(rows.front());
    return true;
}

// The id and one column's text of the rows of "... WHERE <where>", kept changes in them; ok as
// ReadMerged's.
bool ReadMergedColumn(const char* where, const DaoParams& params, const QString& column,
                      std::vector<std::pair<int, QString>>& rows, bool* ok = nullptr)
{
    bool read = false;
    CFaxRecTable::ReadColumn(kTable, where, params, column, rows, &read);
    using Entry = std::pair<int, QString>;
    if (read && CFaxRecTable::Columns().Find(column)
        && !MergeKeptRows(
            rows, 0, where, params, [](const Entry& row) { return row.first; },
            [&column](const Record_s& row) { return Entry{row.RecID, CFaxRecTable::ColumnText(row, column)}; })) {
        read = false;
        rows.clear();
    }
    if (ok)
        *ok = read;
    return !rows.empty();
}

} // namespace

bool CDBFaxRec::GetFaxRecs(std::vector<Record_s>& recs, bool* ok)
{
    return ReadMerged(nullptr, {}, recs, 0, ok);
}

bool CDBFaxRec::GetFaxRecs(std::vector<Record_s>& recs, int folderId, bool* ok)
{
    return ReadMerged("FolderID = :FolderID", {{":FolderID", folderId}}, recs, 0, ok);
}

bool CDBFaxRec::GetFaxRecColumn(std::vector<std::pair<int, QString>>& rows, int folderId, const QString& column)
{
    return ReadMergedColumn("FolderID = :FolderID", {{":FolderID", folderId}}, column, rows);
}

bool CDBFaxRec::GetFaxRecUnSend(std::vector<Record_s>& recs)
{
    return ReadMerged("RecType = 1", {}, recs, 0);
}

bool CDBFaxRec::GetFaxRecByFaxID(std::vector<Record_s>& recs, int faxId, bool* ok)
{
    return ReadMerged("FaxID = :FaxID", {{":FaxID", faxId}}, recs, recs.size(), ok);
}

bool CDBFaxRec::GetFaxRecByRecID(Record_s& rec, int recId, bool* ok)
{
    return ReadFirstMerged("RecID = :RecID", {{":RecID", recId}}, rec, ok);
}

bool CDBFaxRec::GetFaxRecByFaxFolderID(Record_s& rec, int folderId, int faxId, bool* ok)
{
    return ReadFirstMerged("FolderID = :FolderID AND FaxID = :FaxID", {{":FolderID", folderId}, {":FaxID", faxId}},
                           rec, ok);
}

bool CDBFaxRec::GetFaxRecByOrderNum(Record_s& rec, const QString& orderNum)
{
    DaoParams params;
    const std::string where = CDBSearch::TextEquals("OrderNum", "OrderNum", orderNum, params);
    return ReadFirstMerged(where.c_str(), params, rec);
}

QString CDBFaxRec::RecIDToTrade(unsigned int recId)
{
    Record_s rec;
    if (!GetFaxRecByRecID(rec, static_cast<int>(recId)))
        return QString();
    return rec.TradeID;
}

unsigned int CDBFaxRec::TradeIDToRec(const QString& tradeId)
{
    Record_s rec;
    if (!GetFaxRecByTradeID(rec, tradeId))
        return 0xFFFFFFFFu;
    return static_cast<unsigned int>(rec.RecID);
}

unsigned int CDBFaxRec::TradeIDToFaxID(const QString& tradeId)
{
    Record_s rec;
    if (!GetFaxRecByTradeID(rec, tradeId))
        return 0xFFFFFFFFu;
    return static_cast<unsigned int>(rec.FaxID);
}

bool CDBFaxRec::GetFaxRecByTradeID(Record_s& rec, const QString& tradeId)
{
    DaoParams params;
    const std::string where = CDBSearch::TextEquals("TradeID", "TradeID", tradeId, params);
    return ReadFirstMerged(where.c_str(), params, rec);
}

bool CDBFaxRec::GetFaxRecByCondition(std::vector<Record_s>& recs, const std::vector<unsigned int>& approverIds,
                                     const std::vector<unsigned int>& sealIds, const CDBCondition& condition,
                                     bool byApprovers, bool bySeals)
{
    std::string where;
    DaoParams params;
    if (!CFaxRecTable::SearchWhere(condition, where, params)) {
        recs.clear();
        return false;
    }
    bool read = false;
    ReadMerged(where.c_str(), params, recs, 0, &read);
    CFaxRecTable::NarrowByFlows(recs, approverIds, sealIds, byApprovers, bySeals);
    return read;
}

int CDBFaxRec::AddFaxRec(Record_s& rec)
{
    return CFaxRecTable::Add(kTable, rec);
}

bool CDBFaxRec::ModiFaxRec(Record_s& rec)
{
    if (CKeptStore::Changes().count(rec.RecID) != 0)
        return false;
    return CFaxRecTable::Modify(kTable, rec);
}

CDBFaxRec::FieldsResult CDBFaxRec::ChangeFields(int recId, const FaxRecChange& change, Record_s& now)
{
    const auto& kept = CKeptStore::Changes();
    const auto it = kept.find(recId);
    const Kept held = it != kept.end() ? it->second : Kept();
    if (held.deleted)
        return FIELDS_NO_RECORD;
    Record_s row;
    bool ok = false;
    if (!ReadRow(row, recId, &ok)) {
        if (!ok)
            return FIELDS_REFUSED;
        CKeptStore::End(recId);
        return FIELDS_NO_RECORD;
    }
    held.change.ApplyTo(row);
    const Record_s seen = row;
    change.ApplyTo(row);
    // What the user asked for is so already (a mark the row has): nothing to write, nothing to
    // refuse; what is kept for the row waits for its own write.
    if (FaxRecChange::Between(seen, row).IsEmpty()) {
        now = row;
        return FIELDS_STORED;
    }
    if (!MayLand(recId) || !CFaxRecTable::Modify(kTable, row))
        return FIELDS_REFUSED;
    CKeptStore::End(recId);
    now = row;
    return FIELDS_STORED;
}

bool CDBFaxRec::WriteAsOne(std::vector<Record_s>& recs, const std::vector<int>& inPlaceOf)
{
    std::vector<int> made;
    // What the kept changes of the rows taken depend on is stored before, outside the transaction:
    // a refused record would take it back with the rest.
    for (const int recId : inPlaceOf)
        if (recId != 0 && !MayLand(recId))
            return false;
    const auto& kept = CKeptStore::Changes();
    CDBTransaction transaction;
    if (!transaction.IsOpen())
        return false;
    // The engine may end the transaction at a refused write: nothing more is written after it.
    for (size_t i = 0; i < recs.size(); ++i) {
        Record_s& rec = recs[i];
        if (inPlaceOf[i] == 0) {
            if (AddFaxRec(rec) <= 0)
                return false;
            continue;
        }
        rec.RecID = inPlaceOf[i];
        // The row was read through this layer a moment ago: unread now, or gone, the record would
        // be lost with it.
        Record_s stored;
        if (!ReadRow(stored, rec.RecID, nullptr))
            return false;
        // The record takes the place of the row as it was read, what is kept for it in it: that is
        // made with it, as if it had been stored before.
        const auto it = kept.find(rec.RecID);
        if (it != kept.end()) {
            if (it->second.deleted)
                return false;
            made.push_back(rec.RecID);
        }
        if (!CFaxRecTable::Modify(kTable, rec))
            return false;
    }
    if (!transaction.Commit())
        return false;
    // Only now are the kept changes made: a refused record leaves every one of them kept.
    for (const int recId : made)
        CKeptStore::End(recId);
    return true;
}

bool CDBFaxRec::DelFaxRec(int recId)
{
    if (!MayLand(recId) || !CFaxRecTable::Delete(kTable, recId))
        return false;
    CKeptStore::End(recId);
    return true;
}

CDBFaxRec::ChangeResult CDBFaxRec::Make(int recId, const CKeptStore::Change& total, bool kept)
{
    const auto keep = [&] {
        if (!kept)
            CKeptStore::Keep(recId, total);
        return CHANGE_KEPT;
    };
    Record_s row;
    bool ok = false;
    if (!ReadRow(row, recId, &ok)) {
        if (!ok)
            return keep(); // unread is not gone
        CKeptStore::End(recId);
        return CHANGE_NO_RECORD;
    }
    if (!MayLand(recId))
        return keep();
    if (total.deleted) {
        if (!CFaxRecTable::Delete(kTable, recId))
            return keep();
    } else {
        total.change.ApplyTo(row);
        if (!CFaxRecTable::Modify(kTable, row))
            return keep();
    }
    CKeptStore::End(recId);
    return CHANGE_STORED;
}

CDBFaxRec::ChangeResult CDBFaxRec::ChangeFaxRec(int recId, const FaxRecChange& change)
{
    const auto& kept = CKeptStore::Changes();
    const auto it = kept.find(recId);
    Kept total;
    if (it != kept.end()) {
        if (it->second.deleted)
            return CHANGE_NO_RECORD;
        total = it->second;
    }
    total.change.Then(change);
    return Make(recId, total, false);
}

CDBFaxRec::ChangeResult CDBFaxRec::RemoveFaxRec(int recId, const FaxRecChange& before)
{
    const auto& kept = CKeptStore::Changes();
    const auto it = kept.find(recId);
    Kept total;
    if (it != kept.end())
        total = it->second;
    total.change.Then(before);
    total.deleted = true;
    return Make(recId, total, false);
}

CDBFaxRec::ChangeResult CDBFaxRec::WriteKept(int recId)
{
    const auto& kept = CKeptStore::Changes();
    const auto it = kept.find(recId);
    if (it == kept.end())
        return CHANGE_STORED;
    const Kept total = it->second;
    return Make(recId, total, true);
}

bool CDBFaxRec::GetStoredFaxRec(Record_s& rec, int recId, bool* ok)
{
    return ReadRow(rec, recId, ok);
}

bool CDBFaxRec::GetOrderNums(QStringList& orderNums)
{
    orderNums.clear();
    std::vector<std::pair<int, QString>> rows;
    bool read = false;
    ReadMergedColumn("OrderNum <> ''", {}, QStringLiteral("OrderNum"), rows, &read);
    for (const auto& row : rows)
        orderNums << row.second;
    return read;
}
