/*
 * Loads the public contacts only to learn whether there are any; none of them is sent.
 */
#include "COPContact.h"

#include "CDBContact.h"
#include "OpQueue.h"

#include <vector>

void COPContact::SendContactInf(std::string& sync)
{
    std::vector<ContactInfo_s> contacts;
    CDBContact::GetContact(contacts, QUERY_PUBLIC);
    if (contacts.empty())
        sync.clear();
    QueueText(135, sync);
}
