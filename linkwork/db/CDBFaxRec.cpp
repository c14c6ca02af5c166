#include "CDBFaxRec.h"

#include "CClientDBManager.h"
#include "CDBSearch.h"
#include "CFaxRecTable.h"
#include "CommonText.h"
#include "SqlBuffer.h"

#include <climits>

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

bool CDBFaxRec::GetFaxRecs(std::vector<Record_s>& recs, bool* ok)
{
    return CFaxRecTable::Assign(kTable, nullptr, {}, recs, ok);
}

bool CDBFaxRec::GetFaxRecs(std::vector<Record_s>& recs, int folderId)
{
    return CFaxRecTable::Assign(kTable, "FolderID = :FolderID", {{":FolderID", folderId}}, recs);
}

bool CDBFaxRec::GetFaxRecColumn(std::vector<std::pair<int, QString>>& rows, int folderId, const QString& column)
{
    return CFaxRecTable::ReadColumn(kTable, folderId, column, rows);
}

bool CDBFaxRec::GetFaxRecUnSend(std::vector<Record_s>& recs)
{
    return CFaxRecTable::Assign(kTable, "RecType = 1", {}, recs);
}

bool CDBFaxRec::GetFaxRecByFaxID(std::vector<Record_s>& recs, int faxId)
{
    return CFaxRecTable::Append(kTable, "FaxID = :FaxID", {{":FaxID", faxId}}, recs);
}

bool CDBFaxRec::GetFaxRecByRecID(Record_s& rec, int recId)
{
    return CFaxRecTable::ReadFirst(kTable, "RecID = :RecID", {{":RecID", recId}}, rec);
}

bool CDBFaxRec::GetFaxRecByFaxFolderID(Record_s& rec, int folderId, int faxId)
{
    return CFaxRecTable::ReadFirst(kTable, "FolderID = :FolderID AND FaxID = :FaxID",
                                   {{":FolderID", folderId}, {":FaxID", faxId}}, rec);
}

bool CDBFaxRec::GetFaxRecByOrderNum(Record_s& rec, const QString& orderNum)
{
    DaoParams params;
    const std::string where = CDBSearch::TextEquals("OrderNum", "OrderNum", orderNum, params);
    return CFaxRecTable::ReadFirst(kTable, where.c_str(), params, rec);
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
    return CFaxRecTable::ReadFirst(kTable, where.c_str(), params, rec);
}

bool CDBFaxRec::GetFaxRecByCondition(std::vector<Record_s>& recs, const std::vector<unsigned int>& approverIds,
                                     const std::vector<unsigned int>& sealIds, const CDBCondition& condition,
                                     bool byApprovers, bool bySeals)
{
    return CFaxRecTable::GetByCondition(kTable, recs, approverIds, sealIds, condition, byApprovers, bySeals);
}

int CDBFaxRec::AddFaxRec(Record_s& rec)
{
    return CFaxRecTable::Add(kTable, rec);
}

bool CDBFaxRec::ModiFaxRec(Record_s& rec)
{
    return CFaxRecTable::Modify(kTable, rec);
}

bool CDBFaxRec::DelFaxRec(int recId)
{
    return CFaxRecTable::Delete(kTable, recId);
}

bool CDBFaxRec::GetOrderNums(QStringList& orderNums)
{
    return CFaxRecTable::ReadOrderNums(kTable, orderNums);
}
