#pragma once
// The table TCInternalCode: the domestic area codes with their provinces.
#include <QString>

class CDBInternalCode
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
