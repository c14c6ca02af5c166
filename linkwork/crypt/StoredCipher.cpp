#include "StoredCipher.h"

#include "CCryptoModule.h"
#include "CodePage.h"
#include "FileBytes.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// The construction, written out so that whole buffers go through each stage once and the
// deciphering of a large file runs on every core:
//   text   = hex( salt(8) || CBC(key, iv, check(8) || message || mac(20) || PKCS padding) )
//   check  = SHA1(phrase || salt)[0..8]
//   key|iv = Mash(phrase || salt, 24 bytes, 200 rounds), 16 bytes of DES-EDE2 key, then the iv
//   mac    = HMAC-SHA1 under Mash(phrase, 16 bytes, 1 round) over the message
// where Mash(in, n, r) hashes (2-byte big-endian offset || in) for each 20-byte slice of the
// output and then, r-1 times, (offset || previous output) for each slice. Files written by every
// earlier build (through the library's filter pipeline) are read unchanged, and the other way
// round. The primitives come from the cipher module, each over a whole buffer.

namespace {

using byte = unsigned char;

constexpr size_t kBlock = CCryptoModule::kDesBlock; // 8
constexpr size_t kKey = CCryptoModule::kDesKey; // 16
constexpr size_t kSalt = 8;
constexpr size_t kDigest = CCryptoModule::kSha1Size; // 20
constexpr size_t kMacKey = 16;
constexpr unsigned kRounds = 200;

// Below this many cipher bytes one thread deciphers faster than several can be started.
constexpr size_t kParallelFrom = 256 * 1024;

// The pass phrase of the file functions in the wire code page. A phrase that the code page
// cannot hold is refused: encrypting under the empty text the conversion would leave behind
// would store the user's faxes practically in clear.
bool PassPhraseBytes(const QString& passphrase, std::string& out)
{
    return CodePage::toMultiByte(passphrase, CodePage::wireCodePage(), out);
}

// False when the cipher module cannot be had.
bool Mash(const byte* in, size_t inLength, byte* out, size_t outLength, unsigned rounds)
{
    const size_t size = (outLength + kDigest - 1) / kDigest * kDigest;
    std::vector<byte> result(size);
    // offset || input, the offset written in front before each hash.
    std::vector<byte> message(2 + inLength);
    if (inLength > 0)
        std::memcpy(message.data() + 2, in, inLength);
    auto hashAt = [&message, &result](size_t i) {
        message[0] = byte(i >> 8);
        message[1] = byte(i);
        return CCryptoModule::Sha1(message.data(), message.size(), result.data() + i);
    };
    for (size_t i = 0; i < outLength; i += kDigest)
        if (!hashAt(i))
            return false;
    if (rounds > 1)
        message.resize(2 + size);
    while (rounds-- > 1) {
        std::memcpy(message.data() + 2, result.data(), size);
        for (size_t i = 0; i < size; i += kDigest)
            if (!hashAt(i))
                return false;
    }
    std::memcpy(out, result.data(), outLength);
    return true;
}

// What the phrase and the salt of one text give: the cipher key with its iv, and the check block.
struct SaltedKeys {
    std::array<byte, kKey> key;
    std::array<byte, kBlock> iv;
    std::array<byte, kBlock> check;
};

// False when the cipher module cannot be had.
bool DeriveKeys(const std::string& phrase, const byte* salt, SaltedKeys& keys)
{
    std::vector<byte> salted(phrase.size() + kSalt);
    std::memcpy(salted.data(), phrase.data(), phrase.size());
    std::memcpy(salted.data() + phrase.size(), salt, kSalt);
    std::array<byte, kKey + kBlock> keyIv;
    byte digest[kDigest];
    if (!Mash(salted.data(), salted.size(), keyIv.data(), keyIv.size(), kRounds)
        || !CCryptoModule::Sha1(salted.data(), salted.size(), digest))
        return false;
    std::memcpy(keys.key.data(), keyIv.data(), kKey);
    std::memcpy(keys.iv.data(), keyIv.data() + kKey, kBlock);
    std::memcpy(keys.check.data(), digest, kBlock);
    return true;
}

bool MessageMac(const std::string& phrase, const byte* message, size_t length, byte* mac)
{
    byte macKey[kMacKey];
    return Mash(reinterpret_cast<const byte*>(phrase.data()), phrase.size(), macKey, kMacKey, 1)
        && CCryptoModule::HmacSha1(macKey, kMacKey, message, length, mac);
}

// Deciphers length bytes (whole blocks) in place. In chained-block mode every block deciphers on
// its own from its cipher bytes and those of the block before, so the buffer is cut into one
// slice per core; each slice starts from the last cipher block of the slice before, taken before
// any slice is overwritten. Each slice crosses into the cipher module once. False when a slice
// could not be deciphered (no cipher module).
bool DecipherInPlace(const SaltedKeys& keys, byte* data, size_t length)
{
    const size_t blocks = length / kBlock;
    size_t slices = 1;
    if (length >= kParallelFrom)
        slices = std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), 16));
    const size_t perSlice = (blocks + slices - 1) / slices;
    std::vector<std::array<byte, kBlock>> ivs;
    std::vector<std::pair<size_t, size_t>> ranges; // first byte, length
    for (size_t first = 0; first < blocks; first += perSlice) {
        std::array<byte, kBlock> iv = keys.iv;
        if (first > 0)
            std::memcpy(iv.data(), data + (first - 1) * kBlock, kBlock);
        ivs.push_back(iv);
        ranges.emplace_back(first * kBlock, std::min(perSlice, blocks - first) * kBlock);
    }
    // One flag per slice, each written by its own thread only.
    std::vector<char> done(ranges.size(), 0);
    auto decipher = [&](size_t i) {
        done[i] = CCryptoModule::DesEde2CbcDecrypt(keys.key.data(), ivs[i].data(), data + ranges[i].first,
                                                   ranges[i].second);
    };
    std::vector<std::thread> workers;
    try {
        for (size_t i = 1; i < ranges.size(); ++i)
            workers.emplace_back(decipher, i);
    } catch (const std::system_error&) {
        // No thread to be had: the slices not started are deciphered here.
    }
    if (!ranges.empty())
        decipher(0);
    for (size_t i = workers.size() + 1; i < ranges.size(); ++i)
        decipher(i);
    for (std::thread& worker : workers)
        worker.join();
    return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; });
}

const char kHexDigits[] = "0123456789ABCDEF";

// Value of each character as a hexadecimal digit (either case), 0xFF for any other character.
struct HexValues {
    std::array<byte, 256> value;
    HexValues()
    {
        value.fill(0xFF);
        for (int i = 0; i < 16; ++i) {
            value[byte(kHexDigits[i])] = byte(i);
            value[byte(std::tolower(kHexDigits[i]))] = byte(i);
        }
    }
};

// Decodes the hexadecimal text into bytes. As the decoder every earlier build used, characters
// that are no digit are passed over and a digit left without its partner at the end is dropped.
std::vector<byte> HexDecode(const byte* text, size_t length)
{
    static const HexValues hex;
    std::vector<byte> out(length / 2);
    size_t n = 0;
    size_t i = 0;
    // Fast path: two digits make one byte.
    for (; i + 1 < length; i += 2) {
        const byte high = hex.value[text[i]];
        const byte low = hex.value[text[i + 1]];
        if ((high | low) == 0xFF)
            break;
        out[n++] = byte(high << 4 | low);
    }
    // Slow path from the first character that is no digit.
    int pending = -1;
    for (; i < length; ++i) {
        const byte v = hex.value[text[i]];
        if (v == 0xFF)
            continue;
        if (pending < 0) {
            pending = v;
        } else {
            out[n++] = byte(pending << 4 | v);
            pending = -1;
        }
    }
    out.resize(n);
    return out;
}

// Plain bytes of the cipher text: Source when the text is no cipher text of this phrase, NoCipher
// when the cipher module cannot be had. On success the message is the bytes
// [begin, begin + length) of the returned buffer.
DecryptFault Decipher(const void* text, size_t textLength, const std::string& phrase, std::vector<byte>& buffer,
                      size_t& begin, size_t& length)
{
    buffer = HexDecode(static_cast<const byte*>(text), textLength);
    if (buffer.size() < kSalt + kBlock || (buffer.size() - kSalt) % kBlock != 0)
        return DecryptFault::Source;
    SaltedKeys keys;
    if (!DeriveKeys(phrase, buffer.data(), keys))
        return DecryptFault::NoCipher;
    byte* cipher = buffer.data() + kSalt;
    const size_t cipherLength = buffer.size() - kSalt;
    if (!DecipherInPlace(keys, cipher, cipherLength))
        return DecryptFault::NoCipher;
    if (!CCryptoModule::SameBytes(cipher, keys.check.data(), kBlock))
        return DecryptFault::Source;
    const byte pad = cipher[cipherLength - 1];
    if (pad == 0 || pad > kBlock || cipherLength < kBlock + pad)
        return DecryptFault::Source;
    for (size_t i = cipherLength - pad; i < cipherLength; ++i)
        if (cipher[i] != pad)
            return DecryptFault::Source;
    const size_t macEnd = cipherLength - pad;
    if (macEnd < kBlock + kDigest)
        return DecryptFault::Source;
    begin = kSalt + kBlock;
    length = macEnd - kBlock - kDigest;
    byte mac[kDigest];
    if (!MessageMac(phrase, buffer.data() + begin, length, mac))
        return DecryptFault::NoCipher;
    return CCryptoModule::SameBytes(mac, cipher + macEnd - kDigest, kDigest) ? DecryptFault::None
                                                                            : DecryptFault::Source;
}

} // namespace

bool EncryptText(const char* passphrase, const void* data, int length, std::string& out)
{
    if (passphrase == nullptr || length < 0 || (data == nullptr && length > 0))
        return false;
    try {
        const std::string phrase(passphrase);
        const size_t size = size_t(length);
        byte salt[kSalt];
        QRandomGenerator::system()->generate(salt, salt + kSalt);
        SaltedKeys keys;
        if (!DeriveKeys(phrase, salt, keys))
            return false;

        // check || message || mac || padding, enciphered in one pass.
        const size_t plainLength = kBlock + size + kDigest;
        const size_t pad = kBlock - plainLength % kBlock;
        std::vector<byte> block(plainLength + pad);
        std::memcpy(block.data(), keys.check.data(), kBlock);
        if (size > 0)
            std::memcpy(block.data() + kBlock, data, size);
        if (!MessageMac(phrase, block.data() + kBlock, size, block.data() + kBlock + size))
            return false;
        std::memset(block.data() + plainLength, int(pad), pad);
        if (!CCryptoModule::DesEde2CbcEncrypt(keys.key.data(), keys.iv.data(), block.data(), block.size()))
            return false;

        std::string text(2 * (kSalt + block.size()), '\0');
        char* to = &text[0];
        auto put = [&to](const byte* from, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                *to++ = kHexDigits[from[i] >> 4];
                *to++ = kHexDigits[from[i] & 15];
            }
        };
        put(salt, kSalt);
        put(block.data(), block.size());
        out.swap(text);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// Decipher, telling a want of memory (which passes) from text that is no cipher text of the phrase.
DecryptFault DecipherFault(const void* text, size_t textLength, const std::string& phrase, std::vector<byte>& buffer,
                           size_t& begin, size_t& length)
{
    try {
        return Decipher(text, textLength, phrase, buffer, begin, length);
    } catch (const std::bad_alloc&) {
        return DecryptFault::OutOfMemory;
    } catch (...) {
        return DecryptFault::Source;
    }
}

} // namespace

bool DecryptText(const void* text, int length, const char* passphrase, std::string& out)
{
    if (passphrase == nullptr || length < 0 || (text == nullptr && length > 0))
        return false;
    std::vector<byte> buffer;
    size_t begin = 0, size = 0;
    if (DecipherFault(text, size_t(length), passphrase, buffer, begin, size) != DecryptFault::None)
        return false;
    try {
        out.assign(reinterpret_cast<const char*>(buffer.data()) + begin, size);
    } catch (...) {
        return false;
    }
    return true;
}

bool EncryptFile(const QString& path, const QString& passphrase, QString* reason)
{
    std::string key;
    if (!PassPhraseBytes(passphrase, key))
        return false;
    QByteArray plain;
    if (!ReadFileBytes(path, plain))
        return false;
    std::string text;
    if (!EncryptText(key.c_str(), plain.constData(), static_cast<int>(plain.size()), text))
        return false;
    return ReplaceFileBytes(path, text.data(), static_cast<qint64>(text.size()), reason);
}

bool DecryptFileTo(const QString& source, const QString& target, const QString& passphrase, DecryptFault* fault)
{
    DecryptFault why = DecryptFault::Source;
    std::string key;
    QByteArray text;
    bool outOfMemory = false;
    if (PassPhraseBytes(passphrase, key)) {
        if (ReadFileBytes(source, text, &outOfMemory)) {
            std::vector<byte> buffer;
            size_t begin = 0, size = 0;
            why = DecipherFault(text.constData(), size_t(text.size()), key, buffer, begin, size);
            text.clear();
            if (why == DecryptFault::None
                && !ReplaceFileBytes(target, reinterpret_cast<const char*>(buffer.data()) + begin, qint64(size)))
                why = DecryptFault::Target;
        } else if (outOfMemory) {
            why = DecryptFault::OutOfMemory;
        }
    }
    if (fault)
        *fault = why;
    return why == DecryptFault::None;
}
