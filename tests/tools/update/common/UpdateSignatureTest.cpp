// The signature trailer of update packages and lists, pinned byte by byte.
#include "FileRightsBindRoot.h"
#include "UpdateSignature.h"
#include "UpdateSigner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cryptopp/xed25519.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The key pair of the first Ed25519 test vector of RFC 8032.
const QByteArray kPrivate = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
// Belongs to kPrivate, so the two change together: the first test derives this half from the
// other.
const QByteArray kPublic = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");

// Opening with WriteOnly truncates, so one name can be written again and again. The file closes on
// return, so the bytes are out before the path is used.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The expected signature is made with Crypto++ directly, not with UpdateSigner, so a change of
// prefix, digest or layout shows even when signer and verifier change together.
TEST(UpdateSignatureTest, TheTrailerIsTheSignatureOfPrefixAndDigestFollowedByTheMagic)
{
    EXPECT_EQ(UpdateSigner::PublicKeyOf(kPrivate), kPublic);
    // "ToviFax update payload 1" and the SHA-512 of "abc" (FIPS 180-2), written out.
    const QByteArray message = QByteArray("ToviFax update payload 1") + QByteArray::fromHex(
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
        "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // SignMessage writes into this buffer and does not grow it, so it already has the 64 bytes of
    // an Ed25519 signature.
    QByteArray signature(64, '\0');
    CryptoPP::ed25519::Signer signer(reinterpret_cast<const CryptoPP::byte*>(kPrivate.constData()));
    // Ed25519 draws no random numbers to sign, so NullRNG, which throws when asked for one, is
    // enough.
    signer.SignMessage(CryptoPP::NullRNG(), reinterpret_cast<const CryptoPP::byte*>(message.constData()), size_t(message.size()),
                       reinterpret_cast<CryptoPP::byte*>(signature.data()));

    const QByteArray trailer = UpdateSigner::MakeTrailer("abc", kPrivate);
    // 64 bytes of signature and 8 of magic.
    ASSERT_EQ(trailer.size(), 72);
    EXPECT_EQ(trailer.left(64).toHex(), signature.toHex()); // Ed25519 signs deterministically
    EXPECT_EQ(trailer.mid(64), QByteArray("TFXSIG01"));
    EXPECT_EQ(UpdateSignature::VerifyDetached("abc", trailer, kPublic), UpdateSignature::Result::Valid);
}

TEST(UpdateSignatureTest, OnlyTheUntouchedContentUnderThePinnedKeyVerifies)
{
    QTemporaryDir dir;
    // 18 bytes and 5000 more make 5018; with its trailer the signed file has 5090.
    const QByteArray content = QByteArrayLiteral("PK\x03\x04 package bytes") + QByteArray(5000, 'z');
    const QByteArray trailer = UpdateSigner::MakeTrailer(content, kPrivate);
    const UpdateSigner::KeyPair other = UpdateSigner::GenerateKeyPair();
    QByteArray altered = content;
    // Index 100 lies in the run of 'z', so this really changes a byte.
    altered[100] = 'y';
    QByteArray badMagic = trailer;
    // The last byte of the trailer: TFXSIG01 becomes TFXSIG02 while the signature before it stays
    // good.
    badMagic[71] = '2';

    // A trailer that isn't recognised gives NoTrailer, one that doesn't fit the content
    // BadSignature. "cut short" keeps 3000 bytes and ends in a whole trailer, so it is the second
    // kind.
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray key;
        UpdateSignature::Result expected;
    } cases[] = {
        {"signed", content + trailer, kPublic, UpdateSignature::Result::Valid},
        {"one byte altered", altered + trailer, kPublic, UpdateSignature::Result::BadSignature},
        {"another publisher's key", content + trailer, other.publicKey, UpdateSignature::Result::BadSignature},
        {"no trailer", content, kPublic, UpdateSignature::Result::NoTrailer},
        {"shorter than a trailer", trailer.left(71), kPublic, UpdateSignature::Result::NoTrailer},
        {"another magic", content + badMagic, kPublic, UpdateSignature::Result::NoTrailer},
        {"cut short", (content + trailer).left(3000) + trailer, kPublic, UpdateSignature::Result::BadSignature},
        {"no key", content + trailer, QByteArray(), UpdateSignature::Result::NoKey},
    };
    for (const Case& c : cases) {
        // Neither result expected below, so VerifyFile has to set it on failure too.
        qint64 size = -1;
        EXPECT_EQ(UpdateSignature::VerifyFile(WriteFile(dir, "p.zip", c.file), c.key, size), c.expected) << c.what;
        // The size is that of the content without the trailer: 5018 of the 5090 bytes.
        EXPECT_EQ(size, c.expected == UpdateSignature::Result::Valid ? content.size() : 0) << c.what;
    }
}

// The key is read only from a file no other account may change, and what stands in the way is
// told apart: a key that is there is never reported missing.
TEST(UpdateSignatureTest, ThePinnedKeyIsReadOnlyFromAFileNoOtherAccountMayChange)
{
    using UpdateSignature::KeyFile;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateKey.pub"));
    ASSERT_TRUE(UpdateSigner::WriteKeyFile(path, kPublic, true));
    // Both start with values the good key must not leave, so the call has to write them.
    KeyFile state = KeyFile::Missing;
    QString reason = QStringLiteral("stale");
    EXPECT_EQ(UpdateSignature::ReadPublicKey(path, state, reason), kPublic);
    EXPECT_EQ(state, KeyFile::Usable);
    EXPECT_TRUE(reason.isEmpty());
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString unreadable = WriteFile(dir, "unreadable.pub", kPublic.toHex());
    ASSERT_TRUE(QFile(unreadable).setPermissions(QFileDevice::WriteOwner));
    // The first two cases use the good key file, with modes 0464 and 0446, so only the write right
    // can refuse it. "nothex.pub" has the 64 characters of a key, so its length is not the reason.
    const struct {
        const char* what;
        QString path;
        QFileDevice::Permissions permissions;
        KeyFile state;
    } cases[] = {
        {"writable by the group", path, readable | QFileDevice::WriteGroup, KeyFile::OthersMayWrite},
        {"writable by every account", path, readable | QFileDevice::WriteOther, KeyFile::OthersMayWrite},
        {"no read right", unreadable, QFileDevice::WriteOwner, KeyFile::Unreadable},
        {"too short", WriteFile(dir, "short.pub", "d75a98"), readable, KeyFile::NotAKey},
        {"not hexadecimal", WriteFile(dir, "nothex.pub", QByteArray(64, 'g')), readable, KeyFile::NotAKey},
        {"missing", dir.filePath(QStringLiteral("missing.pub")), {}, KeyFile::Missing},
        // Opened, a pipe without a writer would wait for one for ever.
        {"a pipe", dir.filePath(QStringLiteral("pipe.pub")), {}, KeyFile::NotAFile},
        {"a folder", dir.filePath(QStringLiteral("folder.pub")), {}, KeyFile::NotAFile},
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.pub"))).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.pub")));
    // Root reads a file without read rights; the rights bind it here as they bind a user.
    const FileRightsBindRoot bound;
    ASSERT_TRUE(bound.Active());
    for (const auto& c : cases) {
        // Empty permissions mean leave the path alone; for the missing file setPermissions would
        // fail.
        if (c.permissions) {
            ASSERT_TRUE(QFile(c.path).setPermissions(c.permissions)) << c.what;
        }
        // state and reason carry over from the case before, so "too short", right after the
        // unreadable file, also shows that the old reason is cleared.
        EXPECT_TRUE(UpdateSignature::ReadPublicKey(c.path, state, reason).isEmpty()) << c.what;
        EXPECT_EQ(state, c.state) << c.what;
        // Only a failed read has a system reason, here "permission denied" in Chinese; the other
        // states explain themselves.
        EXPECT_EQ(reason, c.state == KeyFile::Unreadable ? QStringLiteral("权限被拒绝") : QString()) << c.what;
    }
}

} // namespace
