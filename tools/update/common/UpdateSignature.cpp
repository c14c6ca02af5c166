/*
 * Checks Ed25519 signatures over update data against a public key read from a file. ReadPublicKey
 * yields the key bytes, which the caller hands to VerifyFile, for a file ending in its own
 * trailer, or to VerifyDetached, for content and trailer held apart. Both hash the content with
 * SHA-512 and verify the signature over a fixed prefix plus that digest, not over the content
 * itself.
 */
#include "UpdateSignature.h"

#include "SystemReason.h"

#include <QCryptographicHash>
#include <QFile>

#include <cryptopp/xed25519.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateSignature {

const char kTrailerMagic[9] = "TFXSIG01";
const char kMessagePrefix[25] = "ToviFax update payload 1";

namespace {

constexpr qint64 kHashBlock = 1 << 20;
constexpr int kMagicSize = kTrailerSize - kSignatureSize;

// The verifier takes bare pointers, so both lengths must be checked beforehand: the callers
// compare the key's size and run HasTrailerMagic first. The signature is the trailer's first part,
// the magic follows it.
bool VerifyTrailer(const QByteArray& sha512, const QByteArray& trailer, const QByteArray& publicKey)
{
    const QByteArray message = SignedMessage(sha512);
    try {
        CryptoPP::ed25519::Verifier verifier(reinterpret_cast<const CryptoPP::byte*>(publicKey.constData()));
        return verifier.VerifyMessage(reinterpret_cast<const CryptoPP::byte*>(message.constData()), size_t(message.size()),
                                      reinterpret_cast<const CryptoPP::byte*>(trailer.constData()), kSignatureSize);
    } catch (const CryptoPP::Exception&) {
        return false; // a key that is no point of the curve
    }
}

bool HasTrailerMagic(const QByteArray& trailer)
{
    return trailer.size() == kTrailerSize && trailer.mid(kSignatureSize) == QByteArray(kTrailerMagic, kMagicSize);
}

} // namespace

QByteArray SignedMessage(const QByteArray& sha512)
{
    // The 24 leaves out the array's closing zero; with a 64-byte digest the message is 88 bytes.
    // Signer and verifier must build the same bytes.
    return QByteArray(kMessagePrefix, 24) + sha512;
}

QByteArray ReadPublicKey(const QString& path, KeyFile& state, QString& reason)
{
    reason.clear();
    const QByteArray native = QFile::encodeName(path);
    const auto systemReason = [&reason] { reason = SystemReason(errno); };
    struct stat st;
    // From here on state is set before each check, so that an early return already carries the
    // right answer.
    state = KeyFile::Missing;
    if (::stat(native.constData(), &st) != 0) {
        // A file that does not exist stays Missing, with no reason given; other failures are
        // Unreadable with the system's words.
        if (errno != ENOENT) {
            state = KeyFile::Unreadable;
            systemReason();
        }
        return QByteArray();
    }
    // Only a file holds a key: anything else (a pipe that would wait for a writer for ever, a
    // device, a folder) is named, never read.
    state = KeyFile::NotAFile;
    if (!S_ISREG(st.st_mode))
        return QByteArray();
    // A key that another account could replace would pin nothing.
    state = KeyFile::OthersMayWrite;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QByteArray();
    // Opened without waiting, and looked at again through what was opened: the name may have
    // been given to something else in between.
    state = KeyFile::Unreadable;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        systemReason();
        return QByteArray();
    }
    if (::fstat(fd, &st) != 0) {
        systemReason();
        ::close(fd);
        return QByteArray();
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        state = S_ISREG(st.st_mode) ? KeyFile::OthersMayWrite : KeyFile::NotAFile;
        ::close(fd);
        return QByteArray();
    }
    char bytes[256];
    ssize_t got;
    do
        got = ::read(fd, bytes, sizeof bytes);
    while (got < 0 && errno == EINTR);
    // Taken before close, which may change errno.
    if (got < 0)
        systemReason();
    ::close(fd);
    if (got < 0)
        return QByteArray();
    QByteArray text(bytes, got);
    text = text.trimmed();
    state = KeyFile::NotAKey;
    if (text.size() != kPublicKeySize * 2)
        return QByteArray();
    // fromHex skips characters that are not hex digits, so without this check a damaged text would
    // give a shorter key instead of NotAKey.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return QByteArray();
    state = KeyFile::Usable;
    return QByteArray::fromHex(text);
}

Result VerifyFile(const QString& path, const QByteArray& publicKey, qint64& payloadSize)
{
    // Stays 0 for every result but Valid.
    payloadSize = 0;
    if (publicKey.size() != kPublicKeySize)
        return Result::NoKey;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::ReadError;
    const qint64 size = file.size();
    if (size < kTrailerSize)
        return Result::NoTrailer;
    const qint64 content = size - kTrailerSize;
    if (!file.seek(content))
        return Result::ReadError;
    const QByteArray trailer = file.read(kTrailerSize);
    if (trailer.size() != kTrailerSize)
        return Result::ReadError;
    if (!HasTrailerMagic(trailer))
        return Result::NoTrailer;
    if (!file.seek(0))
        return Result::ReadError;
    QCryptographicHash hash(QCryptographicHash::Sha512);
    qint64 left = content;
    // Hashed in blocks, so memory use does not grow with the file: 2.5 MiB of content is read as
    // 1, 1 and 0.5 MiB. The trailer is left out.
    while (left > 0) {
        const QByteArray block = file.read(qMin(left, kHashBlock));
        // Content is still due here, so an empty read means an error or a file that shrank; going
        // on would loop for ever.
        if (block.isEmpty())
            return Result::ReadError;
        hash.addData(block);
        left -= block.size();
    }
    if (!VerifyTrailer(hash.result(), trailer, publicKey))
        return Result::BadSignature;
    payloadSize = content;
    return Result::Valid;
}

Result VerifyDetached(const QByteArray& content, const QByteArray& trailer, const QByteArray& publicKey)
{
    if (publicKey.size() != kPublicKeySize)
        return Result::NoKey;
    if (!HasTrailerMagic(trailer))
        return Result::NoTrailer;
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha512);
    return VerifyTrailer(digest, trailer, publicKey) ? Result::Valid : Result::BadSignature;
}

} // namespace UpdateSignature
