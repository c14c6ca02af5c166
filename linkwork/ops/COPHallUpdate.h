#pragma once
// The fax hall (folder 6) kept in step with the server: the update request (opcode 169 out, also
// sent whenever the server announces a change with 184), the hall faxes it sends (169 in) and
// the ones it withdraws (170).
#include <vector>

class Packet;

class COPHallUpdate
{
public:
    // Sent only while the local folder table holds the hall folder.
    static void SendUpdateReq();
    // One hall fax; a fax the hall folder already holds is ignored.
    static void ReceiveFax(Packet* packet);
    // Deletes the hall records of the listed fax ids (their files stay); a body cut short
    // deletes nothing.
    static void DeleteHallFax(Packet* packet);
    static bool IsExist(std::vector<int>& list, int value);
};
