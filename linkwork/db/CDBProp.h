#pragma once
// The table TCProperty: the server's properties that classify contacts and users (keyed by the server's id, not a counter).
#include <QString>

class CDBProp
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
