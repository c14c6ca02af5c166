/*
 * Makes Ed25519 key pairs, builds signature trailers and stores keys as text files. SignFile reads
 * a package and hands its bytes to MakeTrailer, which signs the message that UpdateSignature
 * defines, so that signing and checking agree on one format. In memory a key is 32 raw bytes;
 * WriteKeyFile alone turns it into hexadecimal digits. The functions share no state.
 */
#include "UpdateSigner.h"

#include "UpdateSignature.h"
#include "WriteAllBytes.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cryptopp/osrng.h>
#include <cryptopp/xed25519.h>

namespace UpdateSigner {

namespace {

// The pointer leads into the array's own memory, so the array must outlive its use and stay
// unchanged meanwhile.
const CryptoPP::byte* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const CryptoPP::byte*>(data.constData());
}

} // namespace

KeyPair GenerateKeyPair()
{
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::ed25519::Signer signer;
    signer.AccessPrivateKey().GenerateRandom(rng);
    // The signer gives its key back as a general type; the cast reaches the raw bytes.
    // GenerateRandom has filled in the public half too.
    const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    KeyPair pair;
    pair.privateKey = QByteArray(reinterpret_cast<const char*>(key.GetPrivateKeyBytePtr()), 32);
    pair.publicKey = QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), 32);
    return pair;
}

// The signer's constructor derives the public key. It reads 32 bytes whatever the array's length,
// so a shorter one must not be passed; the same holds for MakeTrailer.
QByteArray PublicKeyOf(const QByteArray& privateKey)
{
    CryptoPP::ed25519::Signer signer(Bytes(privateKey));
    const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    return QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), 32);
}

QByteArray MakeTrailer(const QByteArray& content, const QByteArray& privateKey)
{
    CryptoPP::ed25519::Signer signer(Bytes(privateKey));
    const QByteArray message = UpdateSignature::SignedMessage(QCryptographicHash::hash(content, QCryptographicHash::Sha512));
    // SignMessage writes straight into this array, so it must have its full 64 bytes beforehand.
    QByteArray trailer(UpdateSignature::kSignatureSize, '\0');
    // An Ed25519 signature depends on key and message alone; the generator is here because the
    // interface asks for one.
    CryptoPP::AutoSeededRandomPool rng;
    signer.SignMessage(rng, Bytes(message), size_t(message.size()), reinterpret_cast<CryptoPP::byte*>(trailer.data()));
    // 72 - 64 = 8 bytes of the magic, without its closing zero byte.
    return trailer + QByteArray(UpdateSignature::kTrailerMagic, UpdateSignature::kTrailerSize - UpdateSignature::kSignatureSize);
}

bool SignFile(const QString& path, const QByteArray& privateKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray content = file.readAll();
    const QByteArray trailer = MakeTrailer(content, privateKey);
    // write may only fill QFile's buffer, so flush has to succeed as well. A package of 1000 bytes
    // ends up with 1072.
    if (file.seek(content.size()) && file.write(trailer) == trailer.size() && file.flush())
        return true;
    // Part of a trailer the disk refused would stay on the package: cut it off again, once the
    // refused rest of the buffer is dropped with the handle.
    file.close();
    QFile::resize(path, content.size());
    return false;
}

bool WriteKeyFile(const QString& path, const QByteArray& key, bool isPublic, QString* reason)
{
    const auto fail = [&](int error) {
        if (reason)
            *reason = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    // Made with its final mode, never another one for a moment; an existing name (a key, or a
    // link to elsewhere) is not written through.
    const mode_t mode = isPublic ? S_IRUSR | S_IRGRP | S_IROTH : S_IRUSR | S_IWUSR;
    // O_EXCL refuses an existing name, even a dangling link. The public key's read-only mode
    // doesn't hinder the writing below, since it applies to later opens and not to this
    // descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(errno);
    // The creation mask may have taken read rights the public key needs.
    if (::fchmod(fd, mode) != 0) {
        // Saved first, because close and unlink may change errno.
        const int error = errno;
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return fail(error);
    }
    QString refused;
    // 64 digits and a line end. After a failure the name is removed, so that no partial key stays
    // and another try isn't refused by O_EXCL.
    if (!WriteAllBytes(fd, key.toHex() + '\n', &refused)) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        if (reason)
            *reason = path + QStringLiteral(": ") + refused;
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(path).constData());
        return fail(error);
    }
    return true;
}

} // namespace UpdateSigner
