#pragma once

#include "CFileDataIO.h"

#include <cstdint>
#include <string>

// One typed entry of a tag record. On the wire (docs/protocol.md, "Tags"):
//   uint8 id, uint8 kind (1 integer, 2 text),
//   integer: uint64 little-endian; text: uint32 byte count, then the multibyte bytes.
class CTag
{
public:
    enum Kind : uint8_t
    {
        KindNone = 0,
        KindInt = 1,
        KindText = 2,
    };

    // A text tag; a null text is an empty one.
    CTag(unsigned char id, const char* text);
    // An integer tag. The flag is kept for the callers' signature and has no effect: every
    // integer travels in the same 64-bit form.
    CTag(unsigned char id, uint64_t value, bool flag);
    // Reads the next tag at the file's position and leaves the position behind it. Bytes past
    // the end read as zeros, giving a tag of id 0 that no record lists. A tag of unknown kind
    // cannot be skipped, so the position moves to the end of the file and the tag gets id 0:
    // nothing after it is read as garbage.
    explicit CTag(CFileDataIO* file);

    CTag(const CTag&) = delete;
    CTag& operator=(const CTag&) = delete;

    // Appends the tag at the file's position; false only for a tag that holds nothing.
    bool WriteTagToFile(CFileDataIO* file) const;

    unsigned char GetTagID() const { return m_id; }
    bool IsInt() const { return m_kind == KindInt; }
    bool IsStr() const { return m_kind == KindText; }
    uint64_t GetInt() const { return m_value; }
    const std::string& GetStr() const { return m_text; }

private:
    unsigned char m_id = 0;
    Kind m_kind = KindNone;
    uint64_t m_value = 0;
    std::string m_text;
};
