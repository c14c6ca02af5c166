#pragma once
// The digests, the cipher and the constant-time comparison that stored files, the password digest
// and the database key need, taken from Crypto++ in the module tovifax_crypto.so. The module is
// loaded on the first call and kept for the rest of the process, so that a start that ciphers
// nothing (the log-on dialog) never loads and binds Crypto++.
//
// Every function works on whole buffers and says whether it could run: false when the module
// cannot be loaded (ErrorString says why), in which case nothing was written.
#include <QString>

#include <cstddef>
#include <cstdint>

class CCryptoModule
{
public:
    static constexpr size_t kSha1Size = 20;    // digest bytes
    static constexpr size_t kSha1Block = 64;   // bytes of one block of the block function
    static constexpr size_t kMd5Size = 16;
    static constexpr size_t kDesBlock = 8;     // DES-EDE2 block and iv
    static constexpr size_t kDesKey = 16;      // DES-EDE2 key (two DES keys)
    static constexpr char kModuleFile[] = "tovifax_crypto.so"; // looked for beside the program

    // SHA-1 of length bytes.
    static bool Sha1(const void* data, size_t length, unsigned char digest[kSha1Size]);
    // The state SHA-1 starts from, and its block function over one 64-byte block given as sixteen
    // big-endian words (for a caller that hashes the same prefix many times and keeps its state).
    static bool Sha1InitState(uint32_t state[5]);
    static bool Sha1Transform(uint32_t state[5], const uint32_t block[16]);
    // MD5 of length bytes.
    static bool Md5(const void* data, size_t length, unsigned char digest[kMd5Size]);
    // HMAC-SHA1 of length bytes under the key.
    static bool HmacSha1(const void* key, size_t keyLength, const void* data, size_t length,
                         unsigned char mac[kSha1Size]);
    // DES-EDE2 in chained-block mode over length bytes in place; length is a multiple of kDesBlock.
    static bool DesEde2CbcEncrypt(const unsigned char key[kDesKey], const unsigned char iv[kDesBlock],
                                  unsigned char* data, size_t length);
    static bool DesEde2CbcDecrypt(const unsigned char key[kDesKey], const unsigned char iv[kDesBlock],
                                  unsigned char* data, size_t length);
    // Whether the two buffers hold the same bytes, in a time that does not depend on where they
    // differ (for codes an attacker may try byte by byte). False when the module cannot be loaded.
    static bool SameBytes(const void* a, const void* b, size_t length);

    // Why the module could not be loaded or lacks a function; empty while it is loaded.
    static QString ErrorString();
    // The first function the module lacks when its file is there and loads (a module of another
    // build); empty otherwise.
    static QString MissingFunction();
};
