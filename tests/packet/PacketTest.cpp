// Frames as they go on the wire, the three ways a packet is made, and who frees what.
#include "CSafeMemFile.h"
#include "MemFileProbe.h"
#include "Packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The bytes are copied because the frame still belongs to the packet, and a later GetFrame may
// free it, as GetFrameReassemblesWithoutACompleteBuffer shows.
Bytes frameOf(Packet& packet)
{
    const char* frame = packet.GetFrame();
    return Bytes(frame, frame + packet.GetFrameSize());
}

struct FrameCase {
    const char* what;
    uint8_t opcode;
    Bytes body;
    // A frame is the prot byte, a four-byte little-endian length, the opcode and the body. The
    // length counts the opcode too, so a three-byte body gives 04 00 00 00, and GetFrameSize gives
    // 6 + 3 = 9.
    Bytes frame;
};

class Frames : public testing::TestWithParam<FrameCase> {};

// Built the way every request is: typed writes into a growable file, then the packet takes it.
TEST_P(Frames, RequestFramesAsOnTheWire)
{
    const FrameCase& c = GetParam();
    CSafeMemFile file(512);
    file.Write(c.body.data(), static_cast<unsigned int>(c.body.size()));
    Packet packet(&file, 0xF3, c.opcode);
    EXPECT_EQ(packet.size, c.body.size());
    EXPECT_EQ(packet.GetFrameSize(), c.frame.size());
    EXPECT_EQ(frameOf(packet), c.frame);
    const char* header = packet.FillHeader();
    EXPECT_EQ(Bytes(header, header + 6), Bytes(c.frame.begin(), c.frame.begin() + 6));
}

// A copy made the way the sending queue makes one: same opcode and size, body copied in.
TEST_P(Frames, QueuedCopyFramesTheSame)
{
    const FrameCase& c = GetParam();
    Packet copy(c.opcode, static_cast<unsigned int>(c.body.size()), 0xF3, true);
    // With no body there is no buffer, so copy.pBuffer is null and must not go to memcpy.
    if (!c.body.empty())
        std::memcpy(copy.pBuffer, c.body.data(), c.body.size());
    EXPECT_EQ(copy.fromPartFile, true);
    EXPECT_EQ(frameOf(copy), c.frame);
}

// Received: header first, then the body the receiver allocates.
TEST_P(Frames, ReceivedPacketFramesTheSame)
{
    const FrameCase& c = GetParam();
    // Six bytes are read here, even though the frame goes on: size comes from the length field,
    // and the body stays unallocated until the caller sets pBuffer.
    Packet packet(reinterpret_cast<const char*>(c.frame.data()));
    EXPECT_EQ(packet.prot, 0xF3);
    EXPECT_EQ(packet.opcode, c.opcode);
    EXPECT_EQ(packet.size, c.body.size());
    EXPECT_EQ(packet.pBuffer, nullptr);
    packet.pBuffer = new char[packet.size + 1];
    std::memcpy(packet.pBuffer, c.frame.data() + 6, packet.size);
    EXPECT_EQ(frameOf(packet), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Packet, Frames,
    testing::Values(FrameCase{"empty", 0x80, {}, {0xF3, 0x01, 0x00, 0x00, 0x00, 0x80}},
        FrameCase{"three bytes", 165, {0x01, 0x02, 0x03}, {0xF3, 0x04, 0x00, 0x00, 0x00, 0xA5, 0x01, 0x02, 0x03}},
        FrameCase{"one byte", 192, {0x00}, {0xF3, 0x02, 0x00, 0x00, 0x00, 0xC0, 0x00}}));

TEST(Packet, LargeBodyLengthIsLittleEndian)
{
    CSafeMemFile file(512);
    // 0x10203 bytes plus the opcode make 0x10204, stored as 04 02 01 00. The size needs more than
    // 16 bits, so a length cut to two bytes would fail here.
    const Bytes body(0x10203, 0x7E);
    file.Write(body.data(), static_cast<unsigned int>(body.size()));
    Packet packet(&file, 0xF3, 132);
    const Bytes frame = frameOf(packet);
    ASSERT_EQ(frame.size(), body.size() + 6);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0xF3, 0x04, 0x02, 0x01, 0x00, 0x84}));
    EXPECT_EQ(Bytes(frame.begin() + 6, frame.end()), body);
}

struct HeaderCase {
    Bytes header;
    uint8_t prot;
    uint32_t size;
    uint8_t opcode;
};

class Headers : public testing::TestWithParam<HeaderCase> {};

TEST_P(Headers, ReadLengthAsBodySizePlusOne)
{
    const HeaderCase& c = GetParam();
    Packet packet(reinterpret_cast<const char*>(c.header.data()));
    EXPECT_EQ(packet.prot, c.prot);
    EXPECT_EQ(packet.size, c.size);
    EXPECT_EQ(packet.opcode, c.opcode);
    EXPECT_EQ(packet.pBuffer, nullptr);
    EXPECT_EQ(packet.completeBuffer, nullptr);
    EXPECT_FALSE(packet.headerWritten);
}

// The length field counts the opcode, so size is one less: 04 03 02 01 reads as 0x01020304 and
// gives 0x01020303. The largest length, 0xFFFFFFFF, gives 0xFFFFFFFE without wrapping.
INSTANTIATE_TEST_SUITE_P(Packet, Headers,
    testing::Values(HeaderCase{{0xF3, 0x01, 0x00, 0x00, 0x00, 0xA5}, 0xF3, 0, 0xA5},
        // A length of 0 underflows to the largest size, which the receiver rejects.
        HeaderCase{{0xF3, 0x00, 0x00, 0x00, 0x00, 0x80}, 0xF3, 0xFFFFFFFFu, 0x80},
        HeaderCase{{0xF3, 0x04, 0x03, 0x02, 0x01, 0xC0}, 0xF3, 0x01020303u, 0xC0},
        HeaderCase{{0xF3, 0xFF, 0xFF, 0xFF, 0xFF, 0x81}, 0xF3, 0xFFFFFFFEu, 0x81},
        HeaderCase{{0x00, 0x02, 0x00, 0x00, 0x00, 0x00}, 0x00, 1, 0x00}));

TEST(Packet, TakesOverTheFilesBufferAndLeavesTheFileUsable)
{
    Probe<CSafeMemFile> file(512);
    for (uint8_t i = 0; i < 10; ++i)
        file.WriteUInt8(i);
    // The position is moved off the end to show that the packet takes all ten bytes up to the
    // length, wherever the position stands.
    file.Seek(3, 0);
    Packet packet(&file, 0xF3, 150);
    EXPECT_EQ(packet.size, 10u);
    // The body sits six bytes into a single allocation, which leaves room for the header in front,
    // so the frame can go out without another copy.
    EXPECT_EQ(packet.pBuffer, packet.completeBuffer + 6);
    EXPECT_EQ(Bytes(packet.pBuffer, packet.pBuffer + 10), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.bufferSize(), 0u);
    EXPECT_EQ(file.buffer(), nullptr);

    // The file keeps its grow step when its buffer is taken, unlike after Close, so this write
    // starts a fresh 512-byte buffer. WriteString puts a two-byte length, 02 00, before the text.
    file.WriteString("ok");
    EXPECT_EQ(file.data(), (Bytes{0x02, 0x00, 0x6F, 0x6B}));
    EXPECT_EQ(file.bufferSize(), 512u);
    // The packet's copy is its own.
    EXPECT_EQ(packet.pBuffer[0], 0);
}

TEST(Packet, EmptyFileGivesAnEmptyRequest)
{
    CSafeMemFile file(512);
    Packet packet(&file, 0xF3, 141);
    EXPECT_EQ(packet.size, 0u);
    EXPECT_EQ(frameOf(packet), (Bytes{0xF3, 0x01, 0x00, 0x00, 0x00, 141}));
}

// A packet made from a file over someone else's buffer copies the bytes and never frees them.
TEST(Packet, FileOverACallersBufferIsCopiedNotFreed)
{
    unsigned char body[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    Probe<CSafeMemFile> file(body, sizeof body, 0);
    {
        Packet packet(&file, 0xF3, 165);
        EXPECT_EQ(frameOf(packet), (Bytes{0xF3, 0x05, 0x00, 0x00, 0x00, 0xA5, 0xDE, 0xAD, 0xBE, 0xEF}));
    }
    EXPECT_EQ(Bytes(body, body + 4), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
    // The file goes on pointing at the caller's array even though it is now empty; a buffer of its
    // own is given up instead.
    EXPECT_EQ(file.buffer(), body);
}

TEST(Packet, SizedPacketIsZeroFilledOrEmpty)
{
    Packet sized(160, 5, 0xF3, false);
    ASSERT_NE(sized.completeBuffer, nullptr);
    EXPECT_EQ(sized.pBuffer, sized.completeBuffer + 6);
    EXPECT_EQ(Bytes(sized.pBuffer, sized.pBuffer + 5), Bytes(5, 0));
    EXPECT_FALSE(sized.fromPartFile);

    // Size 0 allocates nothing up front, yet GetFrame must still yield the six-byte header.
    Packet empty(160, 0, 0xF3, true);
    EXPECT_EQ(empty.completeBuffer, nullptr);
    EXPECT_EQ(empty.pBuffer, nullptr);
    EXPECT_EQ(frameOf(empty), (Bytes{0xF3, 0x01, 0x00, 0x00, 0x00, 160}));
}

TEST(Packet, GetFrameReusesTheCompleteBuffer)
{
    Packet packet(165, 3, 0xF3, true);
    char* first = packet.GetFrame();
    EXPECT_EQ(first, packet.completeBuffer);
    EXPECT_EQ(packet.GetFrame(), first);
    // With a complete buffer the header is written in place, so no temporary frame is made.
    EXPECT_EQ(packet.tempBuffer, nullptr);
}

TEST(Packet, GetFrameReassemblesWithoutACompleteBuffer)
{
    // Length 3 means a body of two bytes, so the third byte of the array below stays out of the
    // eight-byte frame.
    const unsigned char header[6] = {0xF3, 0x03, 0x00, 0x00, 0x00, 0xA5};
    Packet packet(reinterpret_cast<const char*>(header));
    packet.pBuffer = new char[3]{0x41, 0x42, 0x00};
    char* first = packet.GetFrame();
    EXPECT_EQ(first, packet.tempBuffer);
    EXPECT_EQ(Bytes(first, first + 8), (Bytes{0xF3, 0x03, 0x00, 0x00, 0x00, 0xA5, 0x41, 0x42}));
    // A changed body shows in the next frame: it is assembled again, and the first one freed
    // (the sanitizer build reports a leak otherwise).
    packet.pBuffer[1] = 0x43;
    char* second = packet.GetFrame();
    EXPECT_EQ(second, packet.tempBuffer);
    EXPECT_EQ(Bytes(second, second + 8), (Bytes{0xF3, 0x03, 0x00, 0x00, 0x00, 0xA5, 0x41, 0x43}));
}

TEST(Packet, HeaderWrittenFlagKeepsTheBuffersHeader)
{
    Packet packet(165, 1, 0xF3, false);
    std::memcpy(packet.completeBuffer, "HEADER", 6);
    // This flag tells GetFrame to leave the first six bytes alone; without it "HEADER" would be
    // overwritten by F3 02 00 00 00 A5.
    packet.headerWritten = true;
    EXPECT_EQ(Bytes(packet.GetFrame(), packet.GetFrame() + 6), Bytes({'H', 'E', 'A', 'D', 'E', 'R'}));
}

enum class Made { Sized, FromFile, FromHeader };

class Detach : public testing::TestWithParam<Made> {};

// The sending side takes the frame and deletes the packet; the frame is then the caller's alone.
TEST_P(Detach, HandsTheFrameToTheCaller)
{
    const unsigned char header[6] = {0xF3, 0x03, 0x00, 0x00, 0x00, 0xA5};
    CSafeMemFile file(512);
    std::unique_ptr<Packet> packet;
    switch (GetParam()) {
    case Made::Sized:
        packet = std::make_unique<Packet>(165, 2, 0xF3, true);
        packet->pBuffer[0] = 0x61;
        packet->pBuffer[1] = 0x62;
        break;
    case Made::FromFile:
        // An empty string is written as its two-byte length, which gives a body of two bytes to
        // overwrite below.
        file.WriteString("");
        packet = std::make_unique<Packet>(&file, 0xF3, 165);
        packet->pBuffer[0] = 0x61;
        packet->pBuffer[1] = 0x62;
        break;
    case Made::FromHeader:
        packet = std::make_unique<Packet>(reinterpret_cast<const char*>(header));
        packet->size = 2;
        packet->pBuffer = new char[3]{0x61, 0x62, 0};
        break;
    }
    // What is needed from the packet is read before DetachFrame, which clears completeBuffer and
    // pBuffer.
    const bool hadCompleteBuffer = packet->completeBuffer != nullptr;
    char* const completeBuffer = packet->completeBuffer;
    const unsigned int frameSize = packet->GetFrameSize();
    char* frame = packet->DetachFrame();
    EXPECT_EQ(Bytes(frame, frame + frameSize), (Bytes{0xF3, 0x03, 0x00, 0x00, 0x00, 0xA5, 0x61, 0x62}));
    // A packet made from a header has no complete buffer, so its frame is newly assembled. For the
    // other two, the very same allocation changes hands.
    if (hadCompleteBuffer) {
        EXPECT_EQ(frame, completeBuffer);
        EXPECT_EQ(packet->completeBuffer, nullptr);
        // pBuffer pointed into the allocation that was handed over, so it has to be cleared along
        // with completeBuffer.
        EXPECT_EQ(packet->pBuffer, nullptr);
    }
    EXPECT_EQ(packet->tempBuffer, nullptr);
    packet.reset();
    // Still readable after the packet is gone: it was not freed with it.
    EXPECT_EQ(frame[6], 0x61);
    // DetachFrame passes ownership on, so this delete[] falls to the caller whichever way the
    // packet was made.
    delete[] frame;
}

INSTANTIATE_TEST_SUITE_P(Packet, Detach, testing::Values(Made::Sized, Made::FromFile, Made::FromHeader));

} // namespace
