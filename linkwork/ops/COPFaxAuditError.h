#pragma once
// Whether an approval step is still open (opcode 175 out), asked before the user's decision is
// committed. The server's answer goes to the client's main window (0x86B), which reads its
// result byte.
#include "WndMessages.h"

#include <cstdint>

class COPFaxAuditError
{
public:
    static constexpr uint8_t OP_AUDITCHECK = 175;

    // Nothing is sent for fax id 0 (a fax the server never knew). asker (0: none) is sent
    // lostMessage should the question be lost with its connection.
    static void SendAuditError(unsigned int faxId, int stepNum, int badgeStepNum, WndHandle asker = 0,
                               unsigned int lostMessage = 0);
};
