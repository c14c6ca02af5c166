#pragma once
// Copying faxes from the fax hall (opcode 168 out) and the faxes the server sends back for a cut
// or a copy (167 and 168 in): each is filed into the user's folders by its state and announced.
#include <cstdint>
#include <vector>

class Packet;

class COPHallCopy
{
public:
    // Nothing is sent for an empty list.
    static void SendCopyReq(std::vector<int>& faxIds);
    static void ReceiveFax(Packet* packet);

    // The body shared by cut and copy: the user's id, a uint16 count and the fax ids. A list
    // longer than one count can hold goes out as several requests.
    static void SendHallReq(uint8_t opcode, const std::vector<int>& faxIds);
};
