#pragma once

#include "Records.h"

#include <QString>

// Seal files: the letters "KSB" followed by the stored-cipher text (under the seal-file pass
// phrase) of the block  int32 password length L, L password bytes, int32 picture length D,
// D picture bytes  (integers little-endian).
class CBadgeFile
{
public:
    // True when the file can be read and starts with "KSB"; nothing is decrypted.
    bool IsKSB(const QString& path);
    // Fills PwdLen and Password only.
    bool GetPassword(const QString& path, BadgeFile_s& out);
    // Fills all four members; Data is new[]-allocated with DataLen + 1 bytes and owned by the
    // caller from then on.
    bool ReadFile(const QString& path, BadgeFile_s& out);
    // Replaces the file by the seal in; an existing file stays as it was when this fails.
    bool WriteFile(const QString& path, const BadgeFile_s& in);
};
