#pragma once
// The table TCContact: the address book: the organisation's public contacts (Private 0, kept in
// step with the server) and the user's own (Private 1).
//
// Searches take a column of the table by name (any case; anything else is refused with false
// and an empty list) and a pattern with the "*" and "?" wildcards. The query type's bits are
// tested in the order 2 (public: every row whose Private is not 1), 1 (private), 16 (all); the
// first present decides. A query type with none of them is refused the same way. List reads
// empty the list first and fill Groups only in GetContactEx1.
#include "Records.h"

#include <QString>

#include <vector>

class CDBContact
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    static bool GetContact(std::vector<ContactInfo_s>& contacts, QUERY_TYPE type);
    static bool GetContact(std::vector<ContactInfo_s>& contacts, const QString& column, const QString& pattern,
                           QUERY_TYPE type);
    // The address book's search: with the column "Groups" (exactly) and a pattern other than
    // "*", the contacts classified by a property whose name matches; otherwise as above.
    static bool GetContactEx1(std::vector<ContactInfo_s>& contacts, const QString& column, const QString& pattern,
                              QUERY_TYPE type);
    // One contact by ContactID (byLocalKey) or PublicContactID; false and the record untouched
    // when there is none.
    static bool GetContact(ContactInfo_s& contact, int id, bool byLocalKey);

    // Inserts a row (PublicContactID -1 unless the contact is public) and returns its new
    // ContactID, -1 when nothing was written. The record's ContactID is left as it is.
    static int AddContact(ContactInfo_s& contact);
    // Writes SName to Groups of the row of ContactID (a private contact) or of every row of
    // PublicContactID (a public one); true also when no row matches.
    static bool ModiContact(ContactInfo_s& contact);
    static bool DelContact(int id, bool byLocalKey);
    static bool DelAllPubContact();
};
