#pragma once
// The table TCFooterList: the header and footer templates the server offers.
#include <QString>

class CDBFooter
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
