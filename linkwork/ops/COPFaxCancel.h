#pragma once
// Cancelling a fax that waits or is being sent (opcode 156 both ways: uint32 server fax id).
#include "Records.h"

class Packet;

class COPFaxCancel
{
public:
    static void SendUserCancel(int faxId);
    // The server cancelled the fax: the record in the sending folder (9), else in the waiting
    // folder (8), moves to folder 20 in state "04"; one in neither is left alone.
    static void HandleUserCancel(Packet* packet);
};
