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
    CSafeMemFile body(512);
    body.WriteString(sync.c_str());
    QueueRequest(135, body);
}
