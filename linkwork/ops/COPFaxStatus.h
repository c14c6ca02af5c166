#pragma once
// The state of a fax being sent (opcode 145: uint32 local record id; then, for a fax not
// finished, the two-digit state code and a time text).
class Packet;

class COPFaxStatus
{
public:
    // "00" refiles the fax into the waiting folder (8) and notifies code 1, "01" into the sending
    // folder (9) with code 2; a finished fax ("13", "14"), any other code and a state for no
    // upload of this client (FindUploadRow) change nothing.
    static void PacketFaxStatus(Packet* packet);
};
