#pragma once
// The table TCInternationalCode: the international dialling codes, keyed by the server's id.
#include "Records.h"

#include <QString>

#include <vector>

class CDBInternationalCode
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One code by id; false and the record untouched when there is none.
    static bool GetInternationalCode(int recId, InternationalCode_s& code);
    // Every code; the list is emptied first.
    static bool GetInternationalCodes(std::vector<InternationalCode_s>& codes);
    // Inserts with the record's own id; false when that id is taken.
    static bool AddInternationalCode(InternationalCode_s& code);
    static bool ModiInternationalCode(InternationalCode_s& code);
    static bool DelInternationalCode(int recId);
};
