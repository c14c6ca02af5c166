#pragma once
// The table TCFaxRecord: the fax and voice records the client shows in its folders (also the layout of TCFaxRecordTemp).
#include <QString>

class CDBFaxRec
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
