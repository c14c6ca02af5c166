// The registry of files sent in parts: found by all 16 bytes of their hash, released one by one.
#include "COPFaxFile.h"
#include "CPartFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace {

CPartFile* Register(const unsigned char (&hash)[16])
{
    auto* file = new CPartFile;
    std::memcpy(file->m_Hash, hash, 16);
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    COPFaxFile::m_arrFaxFile.push_back(file);
    return file;
}

} // namespace

TEST(COPFaxFile, FindsByAllSixteenBytesAndReleasesOneFileAtATime)
{
    const unsigned char a[16] = {1, 2, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char b[16];
    std::memcpy(b, a, 16);
    b[15] = 99; // differs only after a zero byte
    CPartFile* first = Register(a);
    CPartFile* second = Register(b);
    CPartFile* again = Register(a);
    EXPECT_EQ(COPFaxFile::FindPartFile(a), first);
    EXPECT_EQ(COPFaxFile::FindPartFile(b), second);
    EXPECT_EQ(COPFaxFile::FindPartFile(nullptr), nullptr);

    COPFaxFile::FreeOneFaxFile(first);
    EXPECT_EQ(COPFaxFile::FindPartFile(a), again);
    COPFaxFile::FreeOneFaxFile(first); // no longer registered: nothing happens
    COPFaxFile::FreeOneFaxFile(nullptr);
    EXPECT_EQ(COPFaxFile::m_arrFaxFile.size(), 2u);

    COPFaxFile::FreeFaxFile();
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    EXPECT_EQ(COPFaxFile::FindPartFile(b), nullptr);
}
