// The cipher module's functions against published answers, written out by hand: each call goes
// through the forwarder into tovifax_crypto.so, loaded at the first call.
#include "CCryptoModule.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

QByteArray Hex(const unsigned char* bytes, size_t length)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), int(length)).toHex();
}

TEST(CryptoModule, DigestsGiveThePublishedAnswers)
{
    const QByteArray abc("abc");
    unsigned char md5[CCryptoModule::kMd5Size];
    ASSERT_TRUE(CCryptoModule::Md5(abc.constData(), size_t(abc.size()), md5)) << CCryptoModule::ErrorString().toStdString();
    EXPECT_EQ(Hex(md5, sizeof md5), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(CCryptoModule::Md5("", 0, md5));
    EXPECT_EQ(Hex(md5, sizeof md5), "d41d8cd98f00b204e9800998ecf8427e");

    unsigned char sha1[CCryptoModule::kSha1Size];
    ASSERT_TRUE(CCryptoModule::Sha1(abc.constData(), size_t(abc.size()), sha1));
    EXPECT_EQ(Hex(sha1, sizeof sha1), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // The block function from the initial state over "abc" padded to one block by hand (the end
    // mark 0x80 after the bytes, the bit length 24 in the last word) gives the same digest.
    uint32_t state[5];
    ASSERT_TRUE(CCryptoModule::Sha1InitState(state));
    EXPECT_EQ(state[0], 0x67452301u);
    EXPECT_EQ(state[4], 0xC3D2E1F0u);
    const uint32_t block[16] = {0x61626380u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24};
    ASSERT_TRUE(CCryptoModule::Sha1Transform(state, block));
    const uint32_t expected[5] = {0xA9993E36u, 0x4706816Au, 0xBA3E2571u, 0x7850C26Cu, 0x9CD0D89Du};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state[i], expected[i]) << i;
}

TEST(CryptoModule, HmacSha1GivesTheRfc2202Answers)
{
    const struct {
        QByteArray key;
        QByteArray data;
        const char* mac;
    } cases[] = {
        {QByteArray(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        // A key longer than a block is hashed first.
        {QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases) {
        unsigned char mac[CCryptoModule::kSha1Size];
        ASSERT_TRUE(CCryptoModule::HmacSha1(c.key.constData(), size_t(c.key.size()), c.data.constData(),
                                            size_t(c.data.size()), mac));
        EXPECT_EQ(Hex(mac, sizeof mac), c.mac) << c.data.toStdString();
    }
}

TEST(CryptoModule, DesEde2InChainedBlocksGivesThePublishedAnswerAndReadsItBack)
{
    // With both halves of the key equal, DES-EDE2 is single DES: the published chained-block
    // example (key 0123456789abcdef, iv 1234567890abcdef) over "Now is the time for all ".
    const QByteArray key = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    const QByteArray iv = QByteArray::fromHex("1234567890abcdef");
    const QByteArray plain("Now is the time for all ");
    QByteArray data = plain;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    auto* d = reinterpret_cast<unsigned char*>(data.data());
    ASSERT_TRUE(CCryptoModule::DesEde2CbcEncrypt(k, v, d, size_t(data.size())));
    EXPECT_EQ(data.toHex(), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    ASSERT_TRUE(CCryptoModule::DesEde2CbcDecrypt(k, v, d, size_t(data.size())));
    EXPECT_EQ(data, plain);

    // Two different halves (encrypt under the first, decrypt under the second, encrypt under the
    // first): one block, its answer taken from a second, independent implementation.
    const QByteArray twoKeys = QByteArray::fromHex("0123456789abcdeffedcba9876543210");
    const auto* k2 = reinterpret_cast<const unsigned char*>(twoKeys.constData());
    QByteArray block = plain.left(8);
    auto* b = reinterpret_cast<unsigned char*>(block.data());
    ASSERT_TRUE(CCryptoModule::DesEde2CbcEncrypt(k2, v, b, 8));
    EXPECT_EQ(block.toHex(), "f85d4ab92066789e");
    ASSERT_TRUE(CCryptoModule::DesEde2CbcDecrypt(k2, v, b, 8));
    EXPECT_EQ(block, plain.left(8));
}

TEST(CryptoModule, SameBytesTellsEqualFromDifferentBuffers)
{
    const char a[] = "0123456789abcdefghij";
    const char b[] = "0123456789abcdefghiJ";
    EXPECT_TRUE(CCryptoModule::SameBytes(a, b, 19));
    EXPECT_FALSE(CCryptoModule::SameBytes(a, b, 20));
    EXPECT_TRUE(CCryptoModule::SameBytes(a, b, 0));
    EXPECT_TRUE(CCryptoModule::ErrorString().isEmpty());
}

} // namespace
