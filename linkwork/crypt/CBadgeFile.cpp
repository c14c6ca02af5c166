/*
 * Reads and writes seal files, a plain three-letter mark followed by an enciphered block that
 * holds a password and a picture. Reading checks the mark, deciphers the block, takes the password
 * and only then the picture, whose place depends on the password's length. Writing builds the same
 * block, enciphers it and replaces the file last. Both directions fetch the pass phrase anew for
 * each file, and the class keeps nothing between calls.
 */
#include "CBadgeFile.h"

#include "FileBytes.h"
#include "SealPassPhrase.h"
#include "StoredCipher.h"

#include <QFile>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace {

const char kMagic[3] = {'K', 'S', 'B'};
constexpr int64_t kMaxPassword = 255;

bool HasMagic(const QByteArray& content)
{
    return content.size() >= 3 && std::memcmp(content.constData(), kMagic, 3) == 0;
}

// Puts the number together byte by byte, so neither the machine's byte order nor alignment
// matters: 05 01 00 00 gives 5 + 256 = 261. The caller must make sure that four bytes exist from
// at on.
int32_t ReadInt32(const std::string& block, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(block.data()) + at;
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

void AppendInt32(std::string& block, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<char>((v >> shift) & 0xFF));
}

bool DecryptSeal(const QString& path, std::string& block)
{
    QByteArray content;
    if (!ReadFileBytes(path, content) || !HasMagic(content))
        return false;
    const std::string phrase = SealFilePassPhrase();
    // The mark is not part of the cipher text. The cast to int holds because ReadFileBytes refuses
    // files beyond the int range.
    return DecryptText(content.constData() + 3, static_cast<int>(content.size() - 3), phrase.c_str(), block);
}

// Every length comes from the file, so each one is checked against the block (in 64-bit
// arithmetic) before it is used: a damaged or hostile seal is refused, never copied out of bounds.
bool TakePassword(const std::string& block, BadgeFile_s& out)
{
    const int64_t size = static_cast<int64_t>(block.size());
    if (size < 8)
        return false;
    const int64_t pwdLen = ReadInt32(block, 0);
    // The 8 counts both length fields, so passing this test also proves that the picture length
    // can be read: 6 password bytes need a block of at least 14, with that length at bytes 10 to
    // 13.
    if (pwdLen < 0 || pwdLen > kMaxPassword || size < 8 + pwdLen)
        return false;
    // Cleared first so that nothing of a longer password from an earlier call stays behind a
    // shorter one.
    std::memset(out.Password, 0, sizeof out.Password);
    std::memcpy(out.Password, block.data() + 4, static_cast<size_t>(pwdLen));
    out.PwdLen = static_cast<int>(pwdLen);
    return true;
}

} // namespace

bool CBadgeFile::IsKSB(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return HasMagic(file.read(3));
}

bool CBadgeFile::GetPassword(const QString& path, BadgeFile_s& out)
{
    std::string block;
    return DecryptSeal(path, block) && TakePassword(block, out);
}

bool CBadgeFile::ReadFile(const QString& path, BadgeFile_s& out)
{
    std::string block;
    // The password is stored in out before the picture is checked, so a later failure leaves
    // PwdLen and Password filled but DataLen and Data as they were.
    if (!DecryptSeal(path, block) || !TakePassword(block, out))
        return false;
    const int64_t size = static_cast<int64_t>(block.size());
    const int64_t pwdLen = out.PwdLen;
    const int64_t dataLen = ReadInt32(block, static_cast<size_t>(4 + pwdLen));
    if (dataLen < 0 || size < 8 + pwdLen + dataLen)
        return false;
    auto* data = new (std::nothrow) unsigned char[static_cast<size_t>(dataLen) + 1];
    if (data == nullptr)
        return false;
    std::memcpy(data, block.data() + 8 + pwdLen, static_cast<size_t>(dataLen));
    out.DataLen = static_cast<int>(dataLen);
    // A pointer already held in out.Data is overwritten, not freed; a caller that reuses the
    // structure must release it first with delete[].
    out.Data = data;
    return true;
}

bool CBadgeFile::WriteFile(const QString& path, const BadgeFile_s& in)
{
    if (in.PwdLen < 0 || in.PwdLen > kMaxPassword || in.DataLen < 0 || (in.DataLen > 0 && in.Data == nullptr))
        return false;
    // Summed in 64 bits because the cipher takes an int length: an empty password with 2147483640
    // picture bytes makes 2147483648, one too many.
    const int64_t blockLen = 8 + int64_t(in.PwdLen) + int64_t(in.DataLen);
    if (blockLen > std::numeric_limits<int>::max())
        return false;
    std::string block;
    try {
        block.reserve(static_cast<size_t>(blockLen));
        AppendInt32(block, in.PwdLen);
        block.append(in.Password, static_cast<size_t>(in.PwdLen));
        AppendInt32(block, in.DataLen);
        if (in.DataLen > 0)
            block.append(reinterpret_cast<const char*>(in.Data), static_cast<size_t>(in.DataLen));
    } catch (const std::exception&) {
        return false;
    }
    const std::string phrase = SealFilePassPhrase();
    std::string text;
    if (!EncryptText(phrase.c_str(), block.data(), static_cast<int>(block.size()), text))
        return false;
    const QByteArray content = QByteArray(kMagic, 3) + QByteArray::fromStdString(text);
    return ReplaceFileBytes(path, content.constData(), content.size());
}
