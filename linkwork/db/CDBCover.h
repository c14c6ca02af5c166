#pragma once
// The table TCCoverList: the cover pages the server offers, "1" public and "2" the user's
// private ones. The template files lie in the user's Covers folder under CoverPath. The
// searches take patterns with "*" for any run of characters and "?" for one.
#include "Records.h"

#include <QString>

#include <vector>

class CDBCover
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One template by key; false and the record untouched when there is none. The record's
    // local members keep their values.
    static bool GetCover(int coverId, CoverListInf_s& cover);
    // The rows of one kind: QUERY_PUBLIC, else QUERY_PRIVATE, else QUERY_ALL (first set bit
    // wins). The vector is emptied first; false for a type with none of the bits.
    static bool GetCovers(std::vector<CoverListInf_s>& covers, QUERY_TYPE type);
    // As above, keeping the rows whose column is LIKE the pattern; false for a column that is
    // not one of the table's.
    static bool GetCovers(std::vector<CoverListInf_s>& covers, const QString& column, const QString& pattern,
                          QUERY_TYPE type);
    // The rows whose CoverName is LIKE the pattern, of either kind.
    static bool GetCover(std::vector<CoverListInf_s>& covers, const QString& pattern);

    // Inserts the row with the record's own key; false when the key is taken.
    static bool AddCover(CoverListInf_s& cover);
    // Updates name, subject, file, type and remark of the record's key.
    static bool ModiCover(CoverListInf_s& cover);
    static bool DelCover(int coverId);
    // Every public row; the private ones stay.
    static bool DelAllPubCover();
};
