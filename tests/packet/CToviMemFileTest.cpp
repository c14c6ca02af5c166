// The memory file on its own: growth by whole steps, seeks, lengths, short reads, and the
// files that must not grow.
#include "CMemFileException.h"
#include "CToviMemFile.h"
#include "MemFileProbe.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

using File = Probe<CToviMemFile>;

void writeBytes(CToviMemFile& file, const Bytes& bytes)
{
    file.Write(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// Turns a throw into a string, so one EXPECT_EQ checks both that a CMemFileException came and what
// it says. A missing throw gives "no exception", which matches no expected text; an exception of
// another type passes through and fails the test.
std::string exceptionText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CMemFileException& e) {
        return e.what();
    }
    return "no exception";
}

// A file whose heap refuses every allocation.
class StarvedFile : public File {
public:
    using File::File;
    unsigned char* Alloc(unsigned long) override { return nullptr; }
    unsigned char* Realloc(unsigned char*, unsigned long) override { return nullptr; }
};

struct GrowthCase {
    unsigned int growBytes;
    std::vector<unsigned int> writes; // sizes of successive writes
    // The buffer size expected after all the writes: their total rounded up to a multiple of
    // growBytes.
    uint32_t bufferSize;
};

class Growth : public testing::TestWithParam<GrowthCase> {};

TEST_P(Growth, GrowsByWholeSteps)
{
    const GrowthCase& c = GetParam();
    File file(c.growBytes);
    uint32_t total = 0;
    for (unsigned int n : c.writes) {
        writeBytes(file, Bytes(n, 0x5A));
        total += n;
    }
    EXPECT_EQ(file.bufferSize(), c.bufferSize);
    EXPECT_EQ(file.GetLength(), total);
    EXPECT_EQ(file.GetPosition(), total);
    EXPECT_EQ(file.data(), Bytes(total, 0x5A));
}

// {1000, 600} goes to 1024 with the first write and, at 1600 bytes, to 2048. A total of exactly
// 512 stays within one step, while one byte more takes a second. With a step of 100, 250 bytes
// need 300. A write of no bytes makes no buffer.
INSTANTIATE_TEST_SUITE_P(MemFile, Growth,
    testing::Values(GrowthCase{512, {1}, 512}, GrowthCase{512, {512}, 512}, GrowthCase{512, {513}, 1024},
        GrowthCase{512, {512, 1}, 1024}, GrowthCase{512, {1000, 600}, 2048}, GrowthCase{100, {250}, 300},
        GrowthCase{1, {3, 4}, 7}, GrowthCase{512, {0}, 0}));

TEST(MemFile, WriteAfterSeekPastEndFillsTheGapWithZeros)
{
    File file(512);
    writeBytes(file, {0x61, 0x62});
    EXPECT_EQ(file.Seek(5, 0), 5u);
    writeBytes(file, {0x63});
    EXPECT_EQ(file.data(), (Bytes{0x61, 0x62, 0, 0, 0, 0x63}));
    EXPECT_EQ(file.GetPosition(), 6u);
}

struct SeekCase {
    long offset;
    // 0 counts from the start, 1 from the position and 2 from the end; a larger value is no valid
    // origin.
    unsigned int from;
    uint32_t result;      // when no exception
    bool throws;
};

class Seeks : public testing::TestWithParam<SeekCase> {};

// On a 4-byte file with the position at 2.
TEST_P(Seeks, MovesOrRefuses)
{
    const SeekCase& c = GetParam();
    File file(512);
    writeBytes(file, {1, 2, 3, 4});
    file.Seek(2, 0);
    if (c.throws) {
        EXPECT_EQ(exceptionText([&] { file.Seek(c.offset, c.from); }), "Seek error");
        // The target has to be checked before the position is stored, or a refused seek would
        // leave the file somewhere else.
        EXPECT_EQ(file.GetPosition(), 2u);
    } else {
        EXPECT_EQ(file.Seek(c.offset, c.from), c.result);
        // An unknown origin does not throw: Seek returns 0xFFFFFFFF and the position stays at 2.
        EXPECT_EQ(file.GetPosition(), c.from <= 2 ? c.result : 2u);
    }
    EXPECT_EQ(file.GetLength(), 4u);
}

// From position 2, -2 lands on 0 and -3 is refused; from the end, 10 gives 4 + 10 = 14. 0xFFFFFFFF
// can still be reached from the start, whereas 2 + 0xFFFFFFFE is 0x100000000 and no longer fits in
// 32 bits. These hexadecimal offsets need a 64-bit long.
INSTANTIATE_TEST_SUITE_P(MemFile, Seeks,
    testing::Values(SeekCase{-1, 0, 0, true}, SeekCase{0, 0, 0, false}, SeekCase{3, 0, 3, false},
        SeekCase{-2, 1, 0, false}, SeekCase{-3, 1, 0, true}, SeekCase{1, 1, 3, false},
        SeekCase{0, 2, 4, false}, SeekCase{-4, 2, 0, false}, SeekCase{-5, 2, 0, true},
        SeekCase{10, 2, 14, false}, SeekCase{0, 7, 0xFFFFFFFFu, false}, SeekCase{-100, 3, 0xFFFFFFFFu, false},
        SeekCase{0xFFFFFFFFL, 0, 0xFFFFFFFFu, false}, SeekCase{0xFFFFFFFEL, 1, 0, true},
        SeekCase{LONG_MAX, 0, 0, true}, SeekCase{LONG_MIN, 2, 0, true}));

TEST(MemFile, ReadStopsAtTheLength)
{
    File file(512);
    writeBytes(file, {1, 2, 3, 4});
    // Position 14 lies beyond length 4, so the bytes left must not be taken as the unsigned 4 -
    // 14, which would wrap to a huge count.
    EXPECT_EQ(file.Seek(10, 2), 14u);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(file.Read(out, 4), 0u);
    EXPECT_EQ(file.GetPosition(), 14u);

    file.Seek(1, 0);
    EXPECT_EQ(file.Read(out, 0), 0u);
    EXPECT_EQ(file.Read(out, 4), 3u);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{2, 3, 4}));
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.Read(out, 4), 0u);
}

TEST(MemFile, SetLengthShortensAndPullsThePositionBack)
{
    File file(512);
    writeBytes(file, {1, 2, 3, 4});
    file.SetLength(2);
    EXPECT_EQ(file.GetLength(), 2u);
    EXPECT_EQ(file.GetPosition(), 2u);
    EXPECT_EQ(file.data(), (Bytes{1, 2}));
}

TEST(MemFile, SetLengthLengthensWithZeroBytes)
{
    File file(512);
    writeBytes(file, {1, 2, 3, 4});
    // The buffer may still hold 3 and 4 after the cut, so lengthening has to zero from the old
    // length of 2, not just the newly gained room.
    file.SetLength(2);
    file.SetLength(600);
    EXPECT_EQ(file.bufferSize(), 1024u);
    EXPECT_EQ(file.GetPosition(), 2u);
    Bytes expected(600, 0);
    expected[0] = 1;
    expected[1] = 2;
    EXPECT_EQ(file.data(), expected);
}

TEST(MemFile, WrappedDataIsReadNotOwned)
{
    uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    {
        // A grow step of 0 makes the six bytes count as content at once; with a step of 512, as in
        // WrappedRoomIsWrittenButNeverGrown, the file starts empty.
        File file(data, sizeof data, 0);
        EXPECT_EQ(file.GetLength(), 6u);
        EXPECT_EQ(file.GetPosition(), 0u);
        uint8_t out[6] = {};
        EXPECT_EQ(file.Read(out, 6), 6u);
        EXPECT_EQ(Bytes(out, out + 6), Bytes(data, data + 6));
        // Grow step 0: even a write inside the buffer's room past the data may not grow it.
        EXPECT_EQ(exceptionText([&] { file.SetLength(7); }), "Alloc memory error");
    }
    // Destroying the file left the caller's stack buffer alone (the sanitizer build would tell).
    EXPECT_EQ(data[5], 6);
}

TEST(MemFile, WrappedRoomIsWrittenButNeverGrown)
{
    uint8_t room[4] = {9, 9, 9, 9};
    File file(room, sizeof room, 512);
    EXPECT_EQ(file.GetLength(), 0u);
    writeBytes(file, {1, 2, 3});
    EXPECT_EQ(file.GetLength(), 3u);
    // 3 + 2 bytes would need five in a room of four. The step of 512 does not help, because the
    // buffer belongs to the caller.
    EXPECT_EQ(exceptionText([&] { writeBytes(file, {4, 5}); }), "Alloc memory error");
    EXPECT_EQ(file.GetLength(), 3u);
    EXPECT_EQ(file.GetPosition(), 3u);
    EXPECT_EQ(file.buffer(), room);
    EXPECT_EQ(file.bufferSize(), 4u);
    EXPECT_EQ(Bytes(room, room + 4), (Bytes{1, 2, 3, 9}));
}

TEST(MemFile, FailedGrowthThrowsAndLeavesTheFileAsItWas)
{
    File noStep(0);
    EXPECT_EQ(exceptionText([&] { writeBytes(noStep, {1}); }), "Alloc memory error");
    EXPECT_EQ(noStep.GetLength(), 0u);
    EXPECT_EQ(noStep.buffer(), nullptr);

    StarvedFile starved(512);
    EXPECT_EQ(exceptionText([&] { writeBytes(starved, {1}); }), "Alloc memory error");
    EXPECT_EQ(starved.GetLength(), 0u);
    EXPECT_EQ(starved.GetPosition(), 0u);
    EXPECT_EQ(starved.bufferSize(), 0u);
    EXPECT_EQ(starved.buffer(), nullptr);
}

TEST(MemFile, PositionArithmeticNeverWraps)
{
    File file(512);
    writeBytes(file, {1});
    EXPECT_EQ(file.Seek(0xFFFFFFFFL, 0), 0xFFFFFFFFu);
    // The write would end past the 32-bit range: refused instead of landing at the start.
    EXPECT_EQ(exceptionText([&] { writeBytes(file, {2, 3}); }), "Alloc memory error");
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, a size the 512-byte buffer would seem to hold, so the
    // check must not rely on the narrowed sum.
    EXPECT_EQ(file.data(), (Bytes{1}));
    // Cut to 32 bits, this length would be 0 and would empty the file without a word.
    EXPECT_EQ(exceptionText([&] { file.SetLength(0x100000000UL); }), "Alloc memory error");
    EXPECT_EQ(file.GetLength(), 1u);
}

TEST(MemFile, CloseEmptiesTheFileForGood)
{
    for (bool abort : {false, true}) {
        File file(512);
        writeBytes(file, {1, 2, 3});
        file.Flush();
        EXPECT_EQ(file.GetLength(), 3u);
        abort ? file.Abort() : file.Close();
        EXPECT_EQ(file.GetLength(), 0u);
        EXPECT_EQ(file.GetPosition(), 0u);
        EXPECT_EQ(file.bufferSize(), 0u);
        // Closing clears the grow step as well, which is why the write below cannot start a new
        // buffer.
        EXPECT_EQ(file.growBytes(), 0u);
        EXPECT_EQ(file.buffer(), nullptr);
        EXPECT_EQ(exceptionText([&] { writeBytes(file, {1}); }), "Alloc memory error");
    }
}

} // namespace
