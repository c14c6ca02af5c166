/*
 * Gives TCFaxRecordTemp the record operations of TCFaxRecord by handing its name to the shared
 * CFaxRecTable statements. Unlike CDBFaxRec, it does not consult CKeptStore: reads merge in no
 * kept changes, and writes go straight to the table. It holds no state between calls, but the
 * table must exist before rows are read or written.
 */
#include "CDBFaxOrder.h"

#include "CDBFaxRec.h"
#include "CDBSearch.h"
#include "CFaxRecTable.h"

bool CDBFaxOrder::CreateTable(const QString& tableName)
{
    // The index made along with the table takes its name from tableName, so it does not clash with
    // the one on TCFaxRecord.
    return CDBFaxRec::CreateTable(tableName);
}

namespace {

const char kTable[] = "TCFaxRecordTemp";

} // namespace

bool CDBFaxOrder::GetFaxRecs(std::vector<Record_s>& recs, bool* ok)
{
    return CFaxRecTable::Assign(kTable, nullptr, {}, recs, ok);
}

bool CDBFaxOrder::GetFaxRecs(std::vector<Record_s>& recs, int folderId)
{
    return CFaxRecTable::Assign(kTable, "FolderID = :FolderID", {{":FolderID", folderId}}, recs);
}

bool CDBFaxOrder::GetFaxRecByFaxID(std::vector<Record_s>& recs, int faxId, bool* ok)
{
    return CFaxRecTable::Append(kTable, "FaxID = :FaxID", {{":FaxID", faxId}}, recs, ok);
}

bool CDBFaxOrder::GetFaxRecByRecID(Record_s& rec, int recId)
{
    return CFaxRecTable::ReadFirst(kTable, "RecID = :RecID", {{":RecID", recId}}, rec);
}

bool CDBFaxOrder::GetFaxRecByOrderNum(Record_s& rec, const QString& orderNum)
{
    DaoParams params;
    // Fills params while building the clause, so it must run before ReadFirst; the named string
    // keeps where.c_str() valid during that call.
    const std::string where = CDBSearch::TextEquals("OrderNum", "OrderNum", orderNum, params);
    return CFaxRecTable::ReadFirst(kTable, where.c_str(), params, rec);
}

bool CDBFaxOrder::GetFaxRecByCondition(std::vector<Record_s>& recs, const std::vector<unsigned int>& approverIds,
                                       const std::vector<unsigned int>& sealIds, const CDBCondition& condition,
                                       bool byApprovers, bool bySeals)
{
    return CFaxRecTable::GetByCondition(kTable, recs, approverIds, sealIds, condition, byApprovers, bySeals);
}

int CDBFaxOrder::AddFaxRec(Record_s& rec)
{
    return CFaxRecTable::Add(kTable, rec);
}

bool CDBFaxOrder::ModiFaxRec(Record_s& rec)
{
    return CFaxRecTable::Modify(kTable, rec);
}

bool CDBFaxOrder::DelFaxRec(int recId)
{
    return CFaxRecTable::Delete(kTable, recId);
}

bool CDBFaxOrder::GetOrderNums(QStringList& orderNums)
{
    orderNums.clear();
    std::vector<std::pair<int, QString>> rows;
    bool read = false;
    // The comparison also drops NULL order numbers. Success is taken from read, so a readable
    // table without order numbers gives true and an empty list.
    CFaxRecTable::ReadColumn(kTable, "OrderNum <> ''", {}, QStringLiteral("OrderNum"), rows, &read);
    for (const auto& row : rows)
        orderNums << row.second;
    return read;
}
