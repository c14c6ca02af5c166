#pragma once
// Deleting a fax on the server (opcode 163 out: the user's id, the fax record).
#include "Records.h"

class COPDelete
{
public:
    // Sent only for a fax received, failed to arrive, returned, sent or failed ("06", "07",
    // "11", "13", "14").
    static void SendDelete(const Record_s& record, const UserInfo_s& user);
};
