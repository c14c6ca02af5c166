#pragma once
// Cutting faxes out of the fax hall (opcode 167 out) and the faxes the server sends back for it
// (167 in, handled as a copied fax).
#include <vector>

class Packet;

class COPHallCut
{
public:
    // Nothing is sent for an empty list.
    static void SendCutReq(std::vector<int>& faxIds);
    static void ReceiveFax(Packet* packet);
};
