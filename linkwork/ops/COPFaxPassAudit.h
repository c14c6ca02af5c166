#pragma once
// A fax the user submitted passed its approval (opcode 154): the user's own copy goes to the
// outbox, the server's copy is filed as passed.
class Packet;

class COPFaxPassAudit
{
public:
    static void HandleAuditPass(Packet* packet);
};
