#pragma once
// Faxes fetched by order number (opcode 187: out the user's id, a count and the order numbers;
// in a 16-byte file hash and the fax record), kept in the order table.
#include <QString>

#include <vector>

class Packet;

class COPFaxOrder
{
public:
    static void SendReceiveReq(const std::vector<QString>& orderNumbers);
    // Files the record in the order table with the file received under the hash, as every fax
    // the server hands over is filed (FileServerFax), but with no callback: the order table is
    // not one of the folders. An order held already is not held twice. A record the database
    // refuses is told to the main window (WM_LW_FAXNOTKEPT) and its file removed.
    static void ReceiveFax(Packet* packet);
};
