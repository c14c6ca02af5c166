#pragma once
// The table TCProperty: the server's properties that classify contacts and users: categories
// (Belong 0) and their entries. Keyed by the server's id (IncID), not a counter. The Groups
// columns of contacts and users hold these keys joined with "|".
#include "Records.h"

#include <QString>

#include <vector>

class CDBProp
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
    static bool CreateTable();

    // False and the record untouched when there is none.
    static bool GetPropByInc(int incId, Property_s& prop);
    // List reads empty the vector first. All rows by key; the categories by Sort; the entries
    // of one category by Sort.
    static bool GetPropAll(std::vector<Property_s>& props);
    static bool GetPropSyllabi(std::vector<Property_s>& props);
    static bool GetPropList(int category, std::vector<Property_s>& props);
    // The names of the properties whose keys the "|"-separated list holds (whole keys only),
    // joined with "|"; empty for an empty or blank list. ok (when given) is false when no
    // database is open or the engine failed, so that an error is not taken for no match.
    static QString GetPropNameByIncList(const QString& keys, bool* ok = nullptr);

    // All twelve columns, IncID included; a key that is already stored is an engine error.
    static bool AddProp(Property_s& prop);
    // Every column but IncID of the row of prop.IncID.
    static bool ModiProp(Property_s& prop);
    static bool DelProp(int incId);
    static bool DelAllProp();
};
