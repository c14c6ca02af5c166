// What the cipher module offers: one function per primitive, found by name (CCryptoModule), each
// working on whole buffers so that a caller crosses into the module once per buffer, not per
// block. Each returns 1 on success and 0 on failure; no exception leaves the module.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/des.h>
#include <cryptopp/hmac.h>
#include <cryptopp/md5.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

using CryptoPP::byte;

static_assert(sizeof(CryptoPP::word32) == sizeof(uint32_t), "the block transform takes 32-bit words");

extern "C" Q_DECL_EXPORT int TovifaxSha1(const unsigned char* data, size_t length, unsigned char* digest)
{
    try {
        CryptoPP::SHA1().CalculateDigest(digest, data, length);
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" Q_DECL_EXPORT void TovifaxSha1InitState(uint32_t* state)
{
    CryptoPP::SHA1::InitState(state);
}

extern "C" Q_DECL_EXPORT void TovifaxSha1Transform(uint32_t* state, const uint32_t* block)
{
    CryptoPP::SHA1::Transform(state, block);
}

extern "C" Q_DECL_EXPORT int TovifaxMd5(const unsigned char* data, size_t length, unsigned char* digest)
{
    try {
        CryptoPP::Weak::MD5().CalculateDigest(digest, data, length);
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" Q_DECL_EXPORT int TovifaxHmacSha1(const unsigned char* key, size_t keyLength, const unsigned char* data,
                                              size_t length, unsigned char* mac)
{
    try {
        CryptoPP::HMAC<CryptoPP::SHA1>(key, keyLength).CalculateDigest(mac, data, length);
        return 1;
    } catch (...) {
        return 0;
    }
}

namespace {

// The data ciphered in place through one of the two directions of DES-EDE2/CBC.
template <class Direction>
int DesEde2Cbc(const unsigned char* key, const unsigned char* iv, unsigned char* data, size_t length)
{
    try {
        Direction cipher(key, CryptoPP::DES_EDE2::DEFAULT_KEYLENGTH, iv);
        cipher.ProcessData(data, data, length);
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" Q_DECL_EXPORT int TovifaxDesEde2CbcEncrypt(const unsigned char* key, const unsigned char* iv,
                                                       unsigned char* data, size_t length)
{
    return DesEde2Cbc<CryptoPP::CBC_Mode<CryptoPP::DES_EDE2>::Encryption>(key, iv, data, length);
}

extern "C" Q_DECL_EXPORT int TovifaxDesEde2CbcDecrypt(const unsigned char* key, const unsigned char* iv,
                                                       unsigned char* data, size_t length)
{
    return DesEde2Cbc<CryptoPP::CBC_Mode<CryptoPP::DES_EDE2>::Decryption>(key, iv, data, length);
}

extern "C" Q_DECL_EXPORT int TovifaxSameBytes(const unsigned char* a, const unsigned char* b, size_t length)
{
    return CryptoPP::VerifyBufsEqual(a, b, length) ? 1 : 0;
}
