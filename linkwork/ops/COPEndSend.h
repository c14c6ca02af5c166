#pragma once
// The end of sending (opcode 148: the server's record, of which the record and fax ids, the
// numbers reached, the numbers that failed and the send time are used).
class Packet;

class COPEndSend
{
public:
    // The numbers that failed go on as a new record in the failure folder (20, "14", code 8);
    // the fax's own record keeps the numbers not failed and moves to the success folder (19,
    // "13", code 7), or is deleted when no number is left. An end for no upload of this client
    // (FindUploadRow) changes nothing.
    static void PacketSendEnd(Packet* packet);
};
