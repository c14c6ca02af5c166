#pragma once
// The upload of a plain file in opcode-132 packets: a header (hash, size, extension), then the
// file cut into 2,048-byte parts in file order, each followed by a keep-alive.
#include "Records.h"

#include <QString>

#include <vector>

class CMFaxFile
{
public:
    static constexpr int PART_SIZE = 2048;

    // Queues the packets of the file at path, every frame in the connection's group (0: none),
    // and copies the file's 16-byte digest and a zero byte into hash (when not null). The whole
    // file is read before anything is queued: false, with nothing queued, when it cannot be.
    static bool SendFaxFile(const QString& path, unsigned char* hash, unsigned int group = 0);

private:
    // Appends the parts of the file (offsets and lengths, data still null).
    static bool CreatePackInf(const QString& path, std::vector<PackData_s*>& parts);
    static void FreePackInf(std::vector<PackData_s*>& parts);
};
