#pragma once
// The table TCOrganization: the organisation units the server sends (no key; OrgID is the
// server's id).
#include "Records.h"

#include <QString>

#include <vector>

class CDBOrg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // The first unit with that id; false and the record untouched when there is none.
    static bool GetOrg(int orgId, OrgInf_s& org);
    // Every unit; the list is emptied first.
    static bool GetOrgs(std::vector<OrgInf_s>& orgs);
    static bool AddOrg(OrgInf_s& org);
    // Rewrites tree, name and remark of the units with org.OrgID.
    static bool ModiOrg(OrgInf_s& org);
    static bool DelOrg(int orgId);
};
