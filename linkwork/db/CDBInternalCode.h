#pragma once
// The table TCInternalCode: the domestic area codes with their provinces, keyed by the
// server's id.
#include "Records.h"

#include <QString>

#include <vector>

class CDBInternalCode
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One code by id; false and the record untouched when there is none.
    static bool GetInternalCode(int recId, InternalCode_s& code);
    // Every code; the list is emptied first.
    static bool GetInternalCodes(std::vector<InternalCode_s>& codes);
    // Inserts with the record's own id; false when that id is taken.
    static bool AddInternalCode(InternalCode_s& code);
    static bool ModiInternalCode(InternalCode_s& code);
    static bool DelInternalCode(int recId);
};
