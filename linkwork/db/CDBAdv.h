#pragma once
// The table TCAdvertisement: the advertisements the server sends, keyed by the server's id.
// Content is stored as the bare file name and read back as its place in the advertisement
// folder (GetAdvDir), so a caller may pass the path of any copy of the file.
#include "Records.h"

#include <QString>

#include <vector>

class CDBAdv
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One advertisement by id; false and the record untouched when there is none.
    static bool GetAdvByRecID(int id, AdvInf_s& adv);
    // Every advertisement; the list is emptied first.
    static bool GetAdvs(std::vector<AdvInf_s>& advs);
    // The advertisements of one type; the list is emptied first.
    static bool GetAdvByRecType(int type, std::vector<AdvInf_s>& advs);
    // Inserts with the record's own id and the last component of its Content (after the last
    // '/' or '\\'). False when the id is taken, or when that component is "." or "..", which
    // would name no file of the folder.
    static bool AddAdv(AdvInf_s& adv);
    // Rewrites type, file name, remark and data of adv.ID; the file name as AddAdv takes it.
    static bool ModiAdv(AdvInf_s& adv);
    static bool DelAdv(int id);
};
