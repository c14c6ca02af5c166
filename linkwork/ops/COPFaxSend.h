#pragma once
// The record of an uploaded file (opcode 143 out), and a fax the server sends for the user's
// approval (143 in).
#include "Records.h"

class Packet;

class COPFaxSend
{
public:
    // Queues the record with the 16-byte hash of its file, as a frame of the connection's group
    // (0: none); nothing for a null hash.
    static void SendFaxRec(const Record_s& record, const unsigned char* hash, unsigned int group = 0);
    // 143 in: 16-byte hash, a Record_s tag record. A record waiting for the user's approval
    // (state code 8 or 9) is stored in folder 11 with the file received under the hash; the main
    // window is told in any case.
    static void ReceiveFaxRec(Packet* packet);
};
