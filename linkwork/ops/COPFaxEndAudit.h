#pragma once
// An approval flow the user took part in has ended (opcode 174): the approver's copy waiting
// for approval moves to the sealing-done folder, or the server's copy is filed there.
class Packet;

class COPFaxEndAudit
{
public:
    static void HandleAuditEnd(Packet* packet);
};
