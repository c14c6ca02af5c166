#pragma once
// The table TCInternationalCode: the international dialling codes.
#include <QString>

class CDBInternationalCode
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
