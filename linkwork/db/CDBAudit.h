#pragma once
// The table TCAudit: the approval entries of faxes, one row per step a user took on a fax
// (RecID is the local key). The server's messages name an entry by fax, user, seal and Data.
#include "Records.h"

#include <QString>

#include <vector>

class CDBAudit
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One entry by its key; false and the record untouched when there is none.
    static bool GetAuditByRecID(int recId, Audit_s& audit);
    // The first entry of that fax, user and seal whose Data is data; false when none.
    static bool GetAudit(int faxId, int userId, int badgeId, const QString& data, Audit_s& audit);
    // Appends the entries of a fax (the list is not emptied); false when the fax has none.
    static bool GetAudit(int faxId, std::vector<Audit_s>& audits);
    // Every entry; the list is emptied first.
    static bool GetAudits(std::vector<Audit_s>& audits);
    // Inserts the entry; the engine chooses RecID (the record's is not written).
    static bool AddAudit(Audit_s& audit);
    // Rewrites every column of the one entry audit.RecID.
    static bool ModiAudit(Audit_s& audit);
    static bool DelAudit(int recId);
};
