#pragma once
// A fax the user submitted was returned by its approvers (opcode 155): the user's own copy is
// filed as failed, the server's copy as returned.
class Packet;

class COPFaxUntreadedAudit
{
public:
    static void HandleAuditUntreaded(Packet* packet);
};
