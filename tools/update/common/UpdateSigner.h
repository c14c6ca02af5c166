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
// Writes a key as the 64 hexadecimal digits of a new key file, which is readable only by its owner
// from the moment it exists (and writable by nobody when readOnly is set, as the pinned key is
// installed). A name that exists already is refused and left as it is. False with the reason.
bool WriteKeyFile(const QString& path, const QByteArray& key, bool readOnly, QString* reason = nullptr);

} // namespace UpdateSigner
