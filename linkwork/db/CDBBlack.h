#pragma once
// The table TCBlacklist: the blocked fax numbers. BlackID is left to the engine, so a number the
// user blocks before the server knows it gets a local id.
#include "Records.h"

#include <QString>

#include <vector>

class CDBBlack
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One entry by id; false and the record untouched when there is none.
    static bool GetBlackList(int blackId, BlackInf_s& black);
    // The first entry of that number (compared in the stored form, so any number can match);
    // false and the record untouched when there is none.
    static bool GetBlackListByNum(const QString& number, BlackInf_s& black);
    // Every entry; the list is emptied first.
    static bool GetBlackLists(std::vector<BlackInf_s>& blacks);
    // Inserts number and remark; the engine chooses BlackID (the record's is not written).
    static bool AddBlackList(BlackInf_s& black);
    static bool ModiBlackList(BlackInf_s& black);
    static bool DelBlackList(int blackId);

    // Counts the writes to the table (whether they changed a row or not), so that a reader keeping
    // an answer drawn from it knows when to ask again.
    static quint64 ChangeCount();
};
