#pragma once
// The table TCFaxRecordTemp: faxes the server delivered on request by order number. It has the
// layout of TCFaxRecord and is made by the same statement.
#include <QString>

class CDBFaxOrder
{
public:
    static bool CreateTable(const QString& tableName);
};
