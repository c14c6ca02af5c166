#pragma once
// The table TCOrganization: the organisation units (no key).
#include <QString>

class CDBOrg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
};
