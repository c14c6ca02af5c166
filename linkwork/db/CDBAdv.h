#pragma once
// The table TCAdvertisement: the advertisements the server sends.
#include <QString>

class CDBAdv
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
