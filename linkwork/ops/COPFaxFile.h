#pragma once
// The registry of files the server sends in parts: each waits here, keyed by its 16-byte hash,
// until the message that names the hash claims it.
#include <QString>

#include <mutex>
#include <vector>

class CPartFile;

class COPFaxFile
{
public:
    // The first registered file with these 16 hash bytes, or null; it stays registered.
    static CPartFile* FindPartFile(const unsigned char* hash);
    // Removes the file from the registry and destroys it (closing it; the file on disk stays).
    // Null, or a file not registered, does nothing.
    static void FreeOneFaxFile(CPartFile* file);
    // Destroys every registered file; at shut-down.
    static void FreeFaxFile();

    // In the order the files were announced; owned by the registry.
    static std::vector<CPartFile*> m_arrFaxFile;
    // Guards m_arrFaxFile.
    static std::mutex m_Locker;
};

// The path of a registered file as wide text (the registry keeps it in the wire code page).
QString PartFilePath(const CPartFile& file);
