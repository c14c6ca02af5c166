#include "UpdateSigner.h"

#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <cryptopp/osrng.h>
#include <cryptopp/xed25519.h>

namespace UpdateSigner {

namespace {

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
    const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    KeyPair pair;
    pair.privateKey = QByteArray(reinterpret_cast<const char*>(key.GetPrivateKeyBytePtr()), 32);
    pair.publicKey = QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), 32);
    return pair;
}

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
    QByteArray trailer(UpdateSignature::kSignatureSize, '\0');
    CryptoPP::AutoSeededRandomPool rng;
    signer.SignMessage(rng, Bytes(message), size_t(message.size()), reinterpret_cast<CryptoPP::byte*>(trailer.data()));
    return trailer + QByteArray(UpdateSignature::kTrailerMagic, UpdateSignature::kTrailerSize - UpdateSignature::kSignatureSize);
}

bool SignFile(const QString& path, const QByteArray& privateKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray trailer = MakeTrailer(file.readAll(), privateKey);
    return file.seek(file.size()) && file.write(trailer) == trailer.size() && file.flush();
}

bool WriteKeyFile(const QString& path, const QByteArray& key, bool readOnly)
{
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(key.toHex() + '\n') != key.size() * 2 + 1)
        return false;
    file.close();
    return file.setPermissions(readOnly ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace UpdateSigner
