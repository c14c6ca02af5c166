#include "CFaxRecTable.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CppSQLite3Query.h"
#include "CDBFaxRec.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

#include <QFile>
#include <QSet>

#include <algorithm>

#include <cstdint>

#include <dirent.h>
#include <sys/mman.h>

namespace {

using R = Record_s;

} // namespace

// Table order: the order of the create statement, the insert and the update.
const CDBColumns<Record_s>& CFaxRecTable::Columns()
{
    static const CDBColumns<R> columns({
        {"RecID", &R::RecID},
        {"RecType", &R::RecType},
        {"FolderID", &R::FolderID},
        {"LastFolderID", &R::LastFolderID},
        {"SubType", &R::SubType},
        {"TradeID", &R::TradeID},
        {"SealExp", &R::SealExp},
        {"SentTime", &R::SentTime},
        {"FaxID", &R::FaxID},
        {"Type", &R::Type},
        {"OPType", &R::OPType},
        {"Title", &R::Title},
        {"FaxServerID", &R::FaxServerID},
        {"UserID", &R::UserID},
        {"TargetNum", &R::TargetNum},
        {"CCNum", &R::CCNum},
        {"CutNum", &R::CutNum},
        {"CopyNum", &R::CopyNum},
        {"SendNum", &R::SendNum},
        {"PickupTime", &R::PickupTime},
        {"HangupTime", &R::HangupTime},
        {"SendOnTime", &R::SendOnTime},
        {"SendTime", &R::SendTime},
        {"RecTime", &R::RecTime},
        {"EndTime", &R::EndTime},
        {"PageNum", &R::PageNum},
        {"StorePath", &R::StorePath},
        {"CheckExp", &R::CheckExp},
        {"BadgeExp", &R::BadgeExp},
        {"Status", &R::Status},
        {"Cost", &R::Cost},
        {"ResendTime", &R::ResendTime},
        {"SpaceTime", &R::SpaceTime},
        {"Priority", &R::Priority},
        {"AutoPrint", &R::AutoPrint},
        {"AuditAlwaysEnable", &R::AuditAlwaysEnable},
        {"CostTime", &R::CostTime},
        {"CheckTime", &R::CheckTime},
        {"SuccessNum", &R::SuccessNum},
        {"FailedNum", &R::FailedNum},
        {"SendStatus", &R::SendStatus},
        {"RecCh", &R::RecCh},
        {"StepNum", &R::StepNum},
        {"BadgeStepNum", &R::BadgeStepNum},
        {"RecGenDate", &R::RecGenDate},
        {"Remark", &R::Remark},
        {"Data", &R::Data},
        {"SendCh", &R::SendCh},
        {"OrderNum", &R::OrderNum},
        {"DefaultCC", &R::DefaultCC},
        {"MailFax", &R::MailFax},
        {"CardID", &R::CardID},
    });
    return columns;
}

namespace {

// The names in one folder, listed once: a large read asks the file system once per folder
// instead of once per row. Names are kept as the file system gives them (bytes).
class FolderListing
{
public:
    explicit FolderListing(const QString& folder) : m_folder(folder) {}

    bool Has(QByteArrayView name)
    {
        if (!m_loaded) {
            m_loaded = true;
            if (DIR* dir = ::opendir(QFile::encodeName(m_folder).constData())) {
                while (const dirent* entry = ::readdir(dir))
                    m_names.insert(QByteArray(entry->d_name));
                ::closedir(dir);
            }
        }
        // Looked up over the caller's bytes, without a copy.
        return m_names.contains(QByteArray::fromRawData(name.data(), name.size()));
    }

    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
    bool m_loaded = false;
    QSet<QByteArray> m_names;
};

// Reads rows into records and turns each stored file name into its full path for the
// logged-on user, taken once per query.
class RecordReader
{
public:
    RecordReader() : RecordReader(CServer::GetUserInfo()) {}

    explicit RecordReader(const UserInfo_s& user)
        : m_reader(CFaxRecTable::Columns().RowReaderExcept("StorePath")),
          m_receiveFax(GetReceiveFilePath(user, true)),
          m_receiveRecord(GetReceiveFilePath(user, false)),
          m_sendFax(GetSendFilePath(user, true)),
          m_sendRecord(GetSendFilePath(user, false))
    {
    }

    // Sets every field of rec from the current row; a field that holds the row's value already
    // (a record of an earlier read of the same rows) is left as it is.
    void Read(const CppSQLite3Query& query, Record_s& rec)
    {
        m_reader.Read(query, rec);
        if (m_storePathField < 0)
            m_storePathField = query.GetFieldIndex("StorePath");
        ReadStorePath(query.GetFieldUtf8(m_storePathField), rec.Type == QLatin1String("01"), ArrivedKind(rec.RecType),
                      rec.StorePath);
    }

    // The bare file name of a stored path; empty when it names no file.
    static QString StoredName(const QString& stored)
    {
        const QString name = GetFileName(stored);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return QString();
        return name;
    }

private:
    using Reader = CDBColumns<R>::Reader;

    static const int kLookUps = 32;

    // Received faxes came from the server: their files were stored in the Receive folder.
    static bool ArrivedKind(int recType) { return recType == 0; }

    // The full path of the stored name, as GetFaxFilePath gives it, but for a file that is in
    // neither folder (see Folder). Most names are plain ASCII and are taken from the stored bytes
    // as they are.
    void ReadStorePath(QByteArrayView stored, bool isFax, bool arrived, QString& target)
    {
        if (Reader::IsPlain(stored)) {
            qsizetype start = stored.size();
            while (start > 0 && stored[start - 1] != '/' && stored[start - 1] != '\\')
                --start;
            const QByteArrayView name = stored.sliced(start);
            if (name.isEmpty() || name == "." || name == "..")
                target.clear();
            else
                SetPath(Folder(isFax, arrived, name), QLatin1String(name.data(), name.size()), target);
        } else {
            const QString name = StoredName(Reader::StoredText(stored));
            if (name.isEmpty())
                target.clear();
            else
                SetPath(Folder(isFax, arrived, QFile::encodeName(name)), name, target);
        }
    }

    // The folder that holds the named file: its Receive folder when the file is there, else
    // its Send folder. A file gone from both is named where its record's kind keeps it, so that
    // whoever opens it names the file that went: the Receive folder for a received fax.
    const QString& Folder(bool isFax, bool arrived, QByteArrayView name)
    {
        FolderListing& receive = isFax ? m_receiveFax : m_receiveRecord;
        FolderListing& send = isFax ? m_sendFax : m_sendRecord;
        // A few rows are looked up one by one; past that, each folder is listed once.
        const bool few = ++m_rows <= kLookUps;
        const auto holds = [&](FolderListing& folder) {
            return few ? IsPathExist(folder.Folder() + QString::fromUtf8(name)) : folder.Has(name);
        };
        if (holds(receive) || (arrived && !holds(send)))
            return receive.Folder();
        return send.Folder();
    }

    // target = folder + name, unless it is that already.
    template <class Name>
    static void SetPath(const QString& folder, const Name& name, QString& target)
    {
        const QStringView held(target);
        if (held.size() == folder.size() + name.size() && held.startsWith(folder) && held.sliced(folder.size()) == name)
            return;
        QString path;
        path.reserve(folder.size() + name.size());
        path.append(folder);
        path.append(name);
        target = std::move(path);
    }

    Reader m_reader;
    int m_storePathField = -1;
    FolderListing m_receiveFax, m_receiveRecord, m_sendFax, m_sendRecord;
    int m_rows = 0;
};

std::string SelectSql(const char* table, const char* where)
{
    std::string sql = std::string("SELECT * FROM ") + table;
    if (where && *where)
        sql += std::string(" WHERE ") + where;
    return sql + ";";
}

// Past this many rows a listing that runs out of room counts its rows (see Append).
const size_t kCountAfter = 4096;

// The rows a select of SelectSql(table, where) gives; the caller holds the database lock.
int CountRows(const char* table, const char* where, const DaoParams& params)
{
    std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (where && *where)
        sql += std::string(" WHERE ") + where;
    CppSQLite3Query query;
    query.Open((sql + ";").c_str(), params);
    return query.IsEOF() ? 0 : query.GetIntField(0);
}

// Asks the kernel to back the whole 2 MB pages of a large, not yet touched buffer with huge
// pages: filling 100 MB of fresh memory a 4 KB page at a time costs far more in page faults than
// reading the rows into it. Only speed depends on it; a refusal changes nothing else.
void AdviseHugePages(void* begin, size_t bytes)
{
    const uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

template <class T>
bool Contains(const std::vector<T>& values, T value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

QString GetFaxFilePath(const QString& fileName, bool isFax, const UserInfo_s& user)
{
    const QString name = RecordReader::StoredName(fileName);
    if (name.isEmpty())
        return QString();
    const QString candidate = GetReceiveFilePath(user, isFax) + name;
    return IsPathExist(candidate) ? candidate : GetSendFilePath(user, isFax) + name;
}

bool CFaxRecTable::ReadColumn(const char* table, const char* where, const DaoParams& params, const QString& column,
                              std::vector<std::pair<int, QString>>& out, bool* ok)
{
    out.clear();
    if (ok)
        *ok = true;
    // Only a name of the table's own reaches the statement.
    const char* name = Columns().Find(column);
    if (!name)
        return false;
    const std::string sql = std::string("SELECT RecID, ") + name + " FROM " + table + " WHERE " + where + ";";
    const bool read = CClientDBManager::Guard("CDBFaxRec::GetFaxRecColumn", false, [&] {
        if (!CClientDBManager::m_DB.IsOpen())
            return false;
        try {
            CppSQLite3Query query;
            query.Open(sql.c_str(), params);
            while (!query.IsEOF()) {
                QString text = query.GetStringField(name);
                if (text.contains(QLatin1Char('=')))
                    text = DecodeUtf8Escapes(text);
                out.emplace_back(query.GetIntField(0), std::move(text));
                query.MoveNext();
            }
        } catch (...) {
            out.clear();
            throw;
        }
        return true;
    });
    if (ok)
        *ok = read;
    return !out.empty();
}

bool CFaxRecTable::Append(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out,
                          bool* ok)
{
    return ReadRows(table, where, params, out, out.size(), ok);
}

bool CFaxRecTable::Assign(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out,
                          bool* ok)
{
    return ReadRows(table, where, params, out, 0, ok);
}

bool CFaxRecTable::ReadRows(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out,
                            size_t from, bool* ok)
{
    const std::string sql = SelectSql(table, where);
    size_t rows = from;
    const bool read = CClientDBManager::Guard("CDBFaxRec::GetFaxRecs", false, [&] {
        if (!CClientDBManager::m_DB.IsOpen())
            return false;
        // Each row is read straight into its place in the vector: over a record that is there
        // already (a listing read again), else into a new one at the end.
        try {
            RecordReader reader;
            CppSQLite3Query query;
            query.Open(sql.c_str(), params);
            bool counted = false;
            while (!query.IsEOF()) {
                if (rows == out.size()) {
                    if (!counted && rows == out.capacity() && rows - from >= kCountAfter) {
                        // A large folder into a vector without room: the rows are counted once and
                        // the room taken at once, instead of the vector growing (and copying its
                        // records into fresh memory) step by step. A vector that has the room
                        // already (a listing read again) never pays for the count.
                        counted = true;
                        out.reserve(from + size_t(CountRows(table, where, params)));
                        AdviseHugePages(out.data() + out.size(), (out.capacity() - out.size()) * sizeof(Record_s));
                    }
                    out.emplace_back();
                }
                reader.Read(query, out[rows]);
                ++rows;
                query.MoveNext();
            }
        } catch (...) {
            rows = from; // the vector holds only whole records of a whole read
            out.erase(out.begin() + std::ptrdiff_t(from), out.end());
            throw;
        }
        return true;
    });
    if (!read)
        rows = from;
    if (ok)
        *ok = read;
    out.erase(out.begin() + std::ptrdiff_t(rows), out.end());
    return rows > from;
}

bool CFaxRecTable::ReadFirst(const char* table, const char* where, const DaoParams& params, Record_s& rec, bool* ok)
{
    const std::string sql = SelectSql(table, where);
    bool found = false;
    const bool read = CClientDBManager::Guard("CDBFaxRec::GetFaxRec", false, [&] {
        // No database open is no answer: the row may well be there.
        if (!CClientDBManager::m_DB.IsOpen())
            return false;
        CppSQLite3Query query;
        query.Open(sql.c_str(), params);
        if (query.IsEOF())
            return true;
        RecordReader reader;
        Record_s row;
        reader.Read(query, row);
        rec = std::move(row);
        found = true;
        return true;
    });
    if (ok)
        *ok = read;
    return found;
}

QString CFaxRecTable::ColumnText(const Record_s& rec, const QString& column)
{
    const char* name = Columns().Find(column);
    for (int i = 0; name && i < Columns().Count(); ++i) {
        const CDBColumn<Record_s>& c = Columns().At(i);
        if (c.name != name)
            continue;
        switch (c.kind) {
        case CDBColumn<Record_s>::Int:
            return QString::number(rec.*c.intMember);
        case CDBColumn<Record_s>::Bool:
            return QString::number((rec.*c.boolMember) ? 1 : 0);
        case CDBColumn<Record_s>::Float:
            return QString::number(rec.*c.floatMember);
        case CDBColumn<Record_s>::Text:
            return rec.*c.textMember;
        }
    }
    return QString();
}

bool CFaxRecTable::SearchWhere(const CDBCondition& condition, std::string& where, DaoParams& params)
{
    if (condition.Build(Columns().Names(), nullptr, where, params))
        return true;
    qWarning("CDBFaxRec::GetFaxRecByCondition: refused a condition on a column the table does not have");
    return false;
}

void CFaxRecTable::NarrowByFlows(std::vector<Record_s>& rows, const std::vector<unsigned int>& approvers,
                                 const std::vector<unsigned int>& seals, bool byApprovers, bool bySeals)
{
    if (!byApprovers && !bySeals)
        return;
    const auto named = [&](const Record_s& rec) {
        bool keep = false;
        if (byApprovers) {
            // Whole ids only: a term of user 12 never counts as one of user 1.
            std::vector<unsigned int> ids;
            ParseFlowIds(rec.CheckExp, ids);
            for (unsigned int id : ids)
                keep = keep || Contains(approvers, id);
        }
        if (bySeals && !keep) {
            std::vector<std::pair<int, int>> pairs;
            ParseFlowUserIds(rec.BadgeExp, pairs);
            for (const auto& pair : pairs)
                keep = keep || Contains(seals, static_cast<unsigned int>(pair.second));
        }
        return keep;
    };
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Record_s& rec) { return !named(rec); }), rows.end());
}

bool CFaxRecTable::GetByCondition(const char* table, std::vector<Record_s>& out, const std::vector<unsigned int>& approvers,
                                  const std::vector<unsigned int>& seals, const CDBCondition& condition, bool byApprovers,
                                  bool bySeals)
{
    std::string where;
    DaoParams params;
    if (!SearchWhere(condition, where, params)) {
        out.clear();
        return false;
    }
    bool read = false;
    Assign(table, where.c_str(), params, out, &read);
    NarrowByFlows(out, approvers, seals, byApprovers, bySeals);
    return read;
}

bool CFaxRecTable::RowMeets(const char* where, const DaoParams& params, const Record_s& rec, bool* ok)
{
    if (ok)
        *ok = true;
    if (!where || !*where)
        return true;
    // The record's values as a one-row table of the same columns: each value cast to its
    // column's kind, so that it compares as the stored one would (a number with a text column,
    // say), and named apart from the condition's own values.
    const CDBColumns<R>& columns = Columns();
    Record_s stored = rec;
    stored.StorePath = GetFileName(rec.StorePath);
    std::string row;
    DaoParams values = params;
    for (int i = 0; i < columns.Count(); ++i) {
        const CDBColumn<R>& c = columns.At(i);
        const char* kind = c.kind == CDBColumn<R>::Text ? "TEXT" : c.kind == CDBColumn<R>::Float ? "REAL" : "INTEGER";
        const std::string param = std::string(":row_") + c.name;
        row += std::string(i ? ", " : "") + "CAST(" + param + " AS " + kind + ") AS " + c.name;
        values.emplace_back(QString::fromLatin1(param.c_str()), CDBColumns<R>::Value(stored, c));
    }
    const std::string sql = "SELECT 1 FROM (SELECT " + row + ") WHERE " + where + ";";
    bool meets = false;
    const bool told = CClientDBManager::Guard("CDBFaxRec::RowMeets", false, [&] {
        if (!CClientDBManager::m_DB.IsOpen())
            return false;
        CppSQLite3Query query;
        query.Open(sql.c_str(), values);
        meets = !query.IsEOF();
        return true;
    });
    if (ok)
        *ok = told;
    return told && meets;
}

int CFaxRecTable::Add(const char* table, Record_s& rec)
{
    const CDBColumns<R>& columns = Columns();
    Record_s stored = rec;
    stored.StorePath = GetFileName(rec.StorePath);
    const std::string insert = columns.InsertSql(table, 1, columns.Count());
    DaoParams params;
    columns.Bind(stored, 1, columns.Count(), params);
    SqlBuffer max;
    FormatSql(max, "SELECT max(RecID) from %s;", table);
    const int recId = TableRows::Insert("CDBFaxRec::AddFaxRec", insert.c_str(), params, max);
    if (recId != -1)
        rec.RecID = recId;
    return recId;
}

bool CFaxRecTable::Modify(const char* table, Record_s& rec)
{
    const CDBColumns<R>& columns = Columns();
    Record_s stored = rec;
    stored.StorePath = GetFileName(rec.StorePath);
    const std::string update = columns.UpdateSql(table, 1, columns.Count(), "RecID");
    DaoParams params;
    columns.Bind(stored, 0, columns.Count(), params);
    return TableRows::Change("CDBFaxRec::ModiFaxRec", update.c_str(), params);
}

bool CFaxRecTable::Delete(const char* table, int recId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", table, "RecID", recId);
    return TableRows::Change("CDBFaxRec::DelFaxRec", sql);
}
