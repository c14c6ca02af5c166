#pragma once
// The table TCLocalUser: the organisation's users as the client knows them, the logged-on user's own row among them.
#include <QString>

class CDBUser
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
