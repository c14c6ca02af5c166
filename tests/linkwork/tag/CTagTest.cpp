/*
 * Checks the byte form of a tag in both directions: what is written for numbers and texts, and
 * what is read back from whole and from damaged data. Tags are written to and read from a memory
 * file at its current position, one after the other, so each must leave the position exactly
 * behind itself for the next to be found.
 */
#include "CSafeMemFile.h"
#include "CTag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the whole content from the start, whatever the position was, and leaves the position at
// the end.
std::vector<unsigned char> Bytes(CSafeMemFile& file)
{
    const unsigned int length = file.GetLength();
    std::vector<unsigned char> out(length);
    file.Seek(0, 0);
    file.Read(out.data(), length);
    return out;
}

} // namespace

// The examples of docs/protocol.md, byte for byte.
TEST(CTag, WritesTheDocumentedBytes)
{
    CSafeMemFile file(512);
    EXPECT_TRUE(CTag(2, uint64_t(7), false).WriteTagToFile(&file));
    EXPECT_TRUE(CTag(4, "01").WriteTagToFile(&file));
    EXPECT_TRUE(CTag(9, nullptr).WriteTagToFile(&file));
    EXPECT_TRUE(CTag(36, uint64_t(0xFFFFFFFFFFFFFFFFull), false).WriteTagToFile(&file));
    // A tag is its id, a kind byte and the value. Kind 1 is a number in eight bytes, lowest first;
    // kind 2 is a text with a four-byte count and no closing zero. So "01" under id 4 gives 04 02,
    // the count 02 00 00 00 and the two characters. A null text is written as a text of count 0.
    const std::vector<unsigned char> expected = {
        0x02, 0x01, 0x07, 0, 0, 0, 0, 0, 0, 0,
        0x04, 0x02, 0x02, 0, 0, 0, '0', '1',
        0x09, 0x02, 0, 0, 0, 0,
        0x24, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    EXPECT_EQ(Bytes(file), expected);
}

TEST(CTag, ReadsBackAndLeavesThePositionBehind)
{
    CSafeMemFile file(512);
    file.WriteUInt8(0xAA); // a value before the tags
    const std::string gbk = "\xD5\xC5\xC8\xFD"; // multibyte text as the wire carries it
    CTag(81, gbk.c_str()).WriteTagToFile(&file);
    CTag(2, uint64_t(4294967295u), false).WriteTagToFile(&file);
    file.WriteUInt8(0xBB); // and one after them
    // Skips the 0xAA, so the first tag is read from the middle of the file.
    file.Seek(1, 0);

    CTag text(&file);
    EXPECT_EQ(text.GetTagID(), 81);
    EXPECT_TRUE(text.IsStr());
    EXPECT_EQ(text.GetStr(), gbk);
    CTag number(&file);
    EXPECT_EQ(number.GetTagID(), 2);
    EXPECT_TRUE(number.IsInt());
    EXPECT_EQ(number.GetInt(), 4294967295u);
    EXPECT_EQ(file.ReadUInt8(), 0xBB);
}

TEST(CTag, DamagedInput)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        unsigned char id;
        std::string text;
    };
    // Without a complete header of a known kind the id reads as 0. A text with too large a count
    // keeps its id and the bytes that are there, and a zero byte ends the text though the count
    // goes on.
    const Case cases[] = {
        {"nothing left", {}, 0, ""},
        {"id only", {0x05}, 0, ""},
        {"unknown kind", {0x05, 0x07, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, ""},
        {"text count beyond the data", {0x06, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, 6, "ab"},
        {"text with a zero byte", {0x06, 0x02, 3, 0, 0, 0, 'a', 0, 'b'}, 6, "a"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = c.bytes;
        CSafeMemFile file(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
        CTag tag(&file);
        EXPECT_EQ(tag.GetTagID(), c.id) << c.name;
        EXPECT_EQ(tag.GetStr(), c.text) << c.name;
        // Even an unknown kind uses up the rest of the data, so a loop that reads tags until the
        // end comes to a stop.
        EXPECT_EQ(file.GetPosition(), file.GetLength()) << c.name;
    }
}
