#pragma once
// Faxes and voice messages that arrive: the request for waiting ones (opcode 141 out: uint32
// the user's id) and one arrived (142 in: 16-byte file hash, a Record_s tag record).
class Packet;

class COPReceiveFax
{
public:
    static void SendReceiveReq();
    // Files the record by its state and kind with the file received under the hash, shows it
    // through the record callbacks, tells the main window (status text; 0x86C for a fax to print
    // when the preferences ask) and a message callback (codes 3 and 4).
    static void ReceiveFax(Packet* packet);
};
