#pragma once
// The table TCContact: the address book: the organisation's public contacts and the user's private ones.
#include <QString>

class CDBContact
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
