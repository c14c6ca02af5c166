#pragma once
// The table TCFaxRecordTemp: faxes the server delivered on request by order number. It has the
// layout of TCFaxRecord and is made and read by the same statements (CFaxRecTable).
#include "CDBCondition.h"
#include "Records.h"

#include <QString>
#include <QStringList>

#include <vector>

class CDBFaxOrder
{
public:
    static bool CreateTable(const QString& tableName);

    // As the members of the same names of CDBFaxRec, on this table.
    static bool GetFaxRecs(std::vector<Record_s>& recs, bool* ok = nullptr);
    static bool GetFaxRecs(std::vector<Record_s>& recs, int folderId);
    static bool GetFaxRecByFaxID(std::vector<Record_s>& recs, int faxId, bool* ok = nullptr);
    static bool GetFaxRecByRecID(Record_s& rec, int recId);
    static bool GetFaxRecByOrderNum(Record_s& rec, const QString& orderNum);
    // Every order number that is not empty, in table order (a list of orders is checked against
    // them at once); false when they cannot be read.
    static bool GetOrderNums(QStringList& orderNums);
    static bool GetFaxRecByCondition(std::vector<Record_s>& recs, const std::vector<unsigned int>& approverIds,
                                     const std::vector<unsigned int>& sealIds, const CDBCondition& condition,
                                     bool byApprovers, bool bySeals);
    static int AddFaxRec(Record_s& rec);
    static bool ModiFaxRec(Record_s& rec);
    static bool DelFaxRec(int recId);
};
