#pragma once
// The advertisements the main window rotates: the list (opcode 160), one file (161 out, 149 in).
class Packet;

class COPFlashFile
{
public:
    static void SendFetchList();
    static void FetchFlash(unsigned int id);
};
