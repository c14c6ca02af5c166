#pragma once
// The server's id of an uploaded fax (opcode 144: uint32 local record id, uint32 server fax id).
class Packet;

class COPFaxID
{
public:
    // Stores the server id with the record the id names (an upload of this client without an id
    // or with this one, FindUploadRow); a fax the user sealed also reports its seals to the
    // server's history (166). An id for no upload here changes nothing.
    static void PacketFaxID(Packet* packet);
};
