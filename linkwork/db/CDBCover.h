#pragma once
// The table TCCoverList: the cover pages the server offers.
#include <QString>

class CDBCover
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
