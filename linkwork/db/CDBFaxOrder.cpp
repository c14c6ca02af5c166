#include "CDBFaxOrder.h"

#include "CDBFaxRec.h"

bool CDBFaxOrder::CreateTable(const QString& tableName)
{
    return CDBFaxRec::CreateTable(tableName);
}
