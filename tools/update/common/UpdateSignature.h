#pragma once
// Proof that an update comes from the publisher. Whatever the update programs receive (a package
// of the update service, the web server's update list) is applied only when an Ed25519 signature
// of the publisher's key, pinned beside the programs, covers it.
//
// The signature trailer, 72 bytes, at the end of a signed package or alone in a ".sig" file:
//   bytes 0-63   the Ed25519 signature (RFC 8032) of the signed message below
//   bytes 64-71  the magic "TFXSIG01"
// The signed message, 88 bytes: the 24 bytes "ToviFax update payload 1" followed by the SHA-512
// digest (64 bytes) of the content (a package without its trailer, or the whole list file).
// Hashing first lets a package of hundreds of megabytes be checked without holding it in memory.
#include <QByteArray>
#include <QString>

namespace UpdateSignature {

constexpr int kSignatureSize = 64;
constexpr int kTrailerSize = 72;
constexpr int kPublicKeySize = 32;
extern const char kTrailerMagic[9];   // "TFXSIG01"
extern const char kMessagePrefix[25]; // "ToviFax update payload 1"

enum class Result {
    Valid,
    NoKey,        // the pinned key is missing or unusable
    NoTrailer,    // too short, or no magic at the end
    BadSignature, // the signature does not verify: altered content or another key
    ReadError,
};

// The message that is signed for content with this SHA-512 digest.
QByteArray SignedMessage(const QByteArray& sha512);

// What stands in the way of a pinned key.
enum class KeyFile {
    Usable,
    Missing,
    Unreadable,     // there, but its rights (or the disk) do not let it be read
    NotAFile,       // a folder, a pipe, a device: no file of a key
    OthersMayWrite, // its group or every account may change it: it would pin nothing
    NotAKey,        // another content
};

// The 32-byte key of a key file: 64 hexadecimal digits, blanks around them allowed. Empty when
// state is not Usable; reason gets the system's words for a file that cannot be read.
QByteArray ReadPublicKey(const QString& path, KeyFile& state, QString& reason);

// Checks a signed package: the file's last 72 bytes must be a trailer whose signature covers
// every byte before it. payloadSize gets the size of the content without the trailer.
Result VerifyFile(const QString& path, const QByteArray& publicKey, qint64& payloadSize);

// Checks content against a detached trailer (a ".sig" file's bytes).
Result VerifyDetached(const QByteArray& content, const QByteArray& trailer, const QByteArray& publicKey);

} // namespace UpdateSignature
