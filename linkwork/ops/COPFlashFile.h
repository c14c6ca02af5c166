#pragma once
// The advertisements the main window rotates: the list of ids (opcode 160), one file (161 out;
// the file arrives in parts, then 149 names it), and an advertisement file sent to the server.
#include <QString>

class Packet;

class COPFlashFile
{
public:
    static void SendFetchList();
    static void FetchFlash(unsigned int id);
    // Asks for every listed advertisement whose file is not held; once the whole list is read,
    // deletes the advertisements (file and row) it no longer names.
    static void ReceiveFlashList(Packet* packet);
    // Moves the file the packet names into the advertisement folder, stores the advertisement
    // and shows the file to the main window (0x86A, with the advertisement's type).
    static void ReceiveFile(Packet* packet);
    // Uploads an advertisement file in parts, then names it by its hash (149). Nothing is sent
    // when the file does not exist or cannot be read whole.
    static void SendFile(const QString& path);
};
