#include "CFaxRecTable.h"

#include "CClientDBManager.h"
#include "CDBColumns.h"
#include "CDBFaxRec.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "SqlBuffer.h"

#include <algorithm>

namespace {

using R = Record_s;

// Table order: the order of the create statement, the insert and the update.
const CDBColumns<R>& Columns()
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

// Reads rows into records and turns each stored file name into its full path. The logged-on
// user and the four folders are taken once per query, not once per row.
class RecordReader
{
public:
    RecordReader()
        : m_reader(Columns(), Columns().Count())
    {
        const UserInfo_s user = CServer::GetUserInfo();
        m_receiveFax = GetReceiveFilePath(user, true);
        m_sendFax = GetSendFilePath(user, true);
        m_receiveRecord = GetReceiveFilePath(user, false);
        m_sendRecord = GetSendFilePath(user, false);
    }

    Record_s Read(const CppSQLite3Query& query)
    {
        Record_s rec;
        m_reader.Read(query, rec);
        const bool isFax = rec.Type == QLatin1String("01");
        rec.StorePath = FullPath(rec.StorePath, isFax ? m_receiveFax : m_receiveRecord, isFax ? m_sendFax : m_sendRecord);
        return rec;
    }

    static QString FullPath(const QString& stored, const QString& receive, const QString& send)
    {
        const QString name = GetFileName(stored);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return QString();
        const QString candidate = receive + name;
        return IsPathExist(candidate) ? candidate : send + name;
    }

private:
    CDBColumns<R>::Reader m_reader;
    QString m_receiveFax, m_sendFax, m_receiveRecord, m_sendRecord;
};

std::string SelectSql(const char* table, const char* where)
{
    std::string sql = std::string("SELECT * FROM ") + table;
    if (where && *where)
        sql += std::string(" WHERE ") + where;
    return sql + ";";
}

template <class T>
bool Contains(const std::vector<T>& values, T value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

QString GetFaxFilePath(const QString& fileName, bool isFax, const UserInfo_s& user)
{
    return RecordReader::FullPath(fileName, GetReceiveFilePath(user, isFax), GetSendFilePath(user, isFax));
}

std::vector<const char*> CFaxRecTable::ColumnNames()
{
    return Columns().Names();
}

bool CFaxRecTable::Append(const char* table, const char* where, const DaoParams& params, std::vector<Record_s>& out)
{
    const std::string sql = SelectSql(table, where);
    return CClientDBManager::Guard("CDBFaxRec::GetFaxRecs", false, [&] {
        RecordReader reader;
        CppSQLite3Query query;
        query.Open(sql.c_str(), params);
        bool found = false;
        while (!query.IsEOF()) {
            out.push_back(reader.Read(query));
            found = true;
            query.MoveNext();
        }
        return found;
    });
}

bool CFaxRecTable::ReadFirst(const char* table, const char* where, const DaoParams& params, Record_s& rec)
{
    const std::string sql = SelectSql(table, where);
    return CClientDBManager::Guard("CDBFaxRec::GetFaxRec", false, [&] {
        CppSQLite3Query query;
        query.Open(sql.c_str(), params);
        if (query.IsEOF())
            return false;
        RecordReader reader;
        rec = reader.Read(query);
        return true;
    });
}

bool CFaxRecTable::GetByCondition(const char* table, std::vector<Record_s>& out, const std::vector<unsigned int>& approvers,
                                  const std::vector<unsigned int>& seals, const CDBCondition& condition, bool byApprovers,
                                  bool bySeals)
{
    out.clear();
    std::string where;
    DaoParams params;
    if (!condition.Build(Columns().Names(), nullptr, where, params)) {
        qWarning("CDBFaxRec::GetFaxRecByCondition: refused a condition on a column the table does not have");
        return false;
    }
    const std::string sql = SelectSql(table, where.c_str());
    return CClientDBManager::Guard("CDBFaxRec::GetFaxRecByCondition", false, [&] {
        RecordReader reader;
        CppSQLite3Query query;
        query.Open(sql.c_str(), params);
        while (!query.IsEOF()) {
            Record_s rec = reader.Read(query);
            bool keep = !byApprovers && !bySeals;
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
            if (keep)
                out.push_back(std::move(rec));
            query.MoveNext();
        }
        return true;
    });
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
    // The insert and the read-back of its key hold the lock together, so that no other
    // insert can come between them.
    const int recId = CClientDBManager::Guard("CDBFaxRec::AddFaxRec", -1, [&] {
        if (!CClientDBManager::Execute(insert.c_str(), params))
            return -1;
        return CClientDBManager::ExecScalar(max);
    });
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
    return CClientDBManager::Guard("CDBFaxRec::ModiFaxRec", false,
                                   [&] { return CClientDBManager::Execute(update.c_str(), params); });
}

bool CFaxRecTable::Delete(const char* table, int recId)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", table, "RecID", recId);
    return CClientDBManager::Guard("CDBFaxRec::DelFaxRec", false, [&] { return CClientDBManager::Execute(sql); });
}
