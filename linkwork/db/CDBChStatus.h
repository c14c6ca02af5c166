#pragma once
// The table TCChStatus: the last reported state of each fax line. RecordID is the server's id
// of an entry; a line is one channel of one card, and a state is changed and deleted by that
// pair, so that another card's channel of the same number is never touched.
#include "Records.h"

#include <QString>

#include <vector>

class CDBChStatus
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // The state of the line (card, channel); false and the record untouched when there is none.
    static bool GetChStatusByChID(const QString& cardId, int chId, ChStatus_s& status);
    // Every state in the engine's order; the vector is emptied first.
    static bool GetChStatus(std::vector<ChStatus_s>& states);
    // Inserts with the record's own RecordID; false when that id is taken.
    static bool AddChStatus(ChStatus_s& status);
    // Rewrites type, state, number and digits of the line (status.CardID, status.ChID). The row
    // keeps its RecordID, so a renumbered entry can never collide with another line's.
    static bool ModiChStatus(ChStatus_s& status);
    static bool DelChStatus(const QString& cardId, int chId);
    static bool DelAllChStatus();
};
