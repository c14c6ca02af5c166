#pragma once
// The table TCFooterList: the header and footer templates the server offers, "1" public and "2"
// the user's private ones. The template files lie in the user's Footers folder under FooterPath.
// The searches take patterns with "*" for any run of characters and "?" for one.
#include "Records.h"

#include <QString>

#include <vector>

class CDBFooter
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One template by key; false and the record untouched when there is none. The record's
    // local members keep their values.
    static bool GetFooter(int footerId, FooterListInf_s& footer);
    // The rows of one kind: QUERY_PUBLIC, else QUERY_PRIVATE, else QUERY_ALL (first set bit
    // wins). The vector is emptied first; false for a type with none of the bits.
    static bool GetFooters(std::vector<FooterListInf_s>& footers, QUERY_TYPE type);
    // As above, keeping the rows whose column is LIKE the pattern; false for a column that is
    // not one of the table's.
    static bool GetFooters(std::vector<FooterListInf_s>& footers, const QString& column, const QString& pattern,
                           QUERY_TYPE type);
    // The rows whose FooterName is LIKE the pattern, of either kind.
    static bool GetFooter(std::vector<FooterListInf_s>& footers, const QString& pattern);

    // Inserts the row with the record's own key; false when the key is taken.
    static bool AddFooter(FooterListInf_s& footer);
    // Updates name, subject, file, type and remark of the record's key.
    static bool ModiFooter(FooterListInf_s& footer);
    static bool DelFooter(int footerId);
    // Every public row; the private ones stay.
    static bool DelAllPubFooter();
};
