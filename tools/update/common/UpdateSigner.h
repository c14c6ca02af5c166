#pragma once
// Makes the publisher's keys and signatures in the format UpdateSignature checks. Only the signing
// tool and the tests link it; the private key never enters the repository or an installation.
#include <QByteArray>
#include <QString>

namespace UpdateSigner {

struct KeyPair {
    QByteArray privateKey; // 32 bytes
    QByteArray publicKey;  // 32 bytes
};

KeyPair GenerateKeyPair();
// The public key of a private key.
QByteArray PublicKeyOf(const QByteArray& privateKey);
// The 72-byte trailer over content.
QByteArray MakeTrailer(const QByteArray& content, const QByteArray& privateKey);
// Appends the trailer over the file's bytes to the file; false when it cannot be read or written.
bool SignFile(const QString& path, const QByteArray& privateKey);
// Writes a key as the 64 hexadecimal digits of a new key file. A private key is readable and
// writable by its owner only, from the moment it exists. A public key is readable by every
// account (the folder it is pinned in may be updated by another one than the account that made
// it) and writable by none, whatever the creation mask. A name that exists already is refused and
// left as it is. False with the reason.
bool WriteKeyFile(const QString& path, const QByteArray& key, bool isPublic, QString* reason = nullptr);

} // namespace UpdateSigner
