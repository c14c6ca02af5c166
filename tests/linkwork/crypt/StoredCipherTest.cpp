#include "StoredCipher.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool IsUpperHex(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

TEST(StoredCipher, TextIsUpperHexOfTheExpectedLengthAndRoundTrips)
{
    for (int n : {0, 1, 3, 4, 11, 12, 13, 20, 100, 4099}) {
        std::string plain(static_cast<size_t>(n), '\0');
        for (int i = 0; i < n; ++i)
            plain[i] = static_cast<char>((i * 37) & 0xFF); // zero bytes included
        std::string text;
        ASSERT_TRUE(EncryptText("alice", plain.data(), n, text)) << n;
        EXPECT_TRUE(IsUpperHex(text)) << n;
        EXPECT_EQ(text.size(), size_t(2 * (16 + 8 * ((n + 20) / 8 + 1)))) << n;

        std::string back = "previous";
        ASSERT_TRUE(DecryptText(text.data(), int(text.size()), "alice", back)) << n;
        EXPECT_EQ(back, plain) << n;
    }
}

TEST(StoredCipher, DecryptRefusesWrongPhraseAndDamagedText)
{
    const std::string plain = "fax page bytes";
    std::string text;
    ASSERT_TRUE(EncryptText("alice", plain.data(), int(plain.size()), text));

    std::string damaged = text;
    damaged[40] = damaged[40] == 'A' ? 'B' : 'A';
    const std::string truncated = text.substr(0, text.size() - 16);
    struct Case {
        const char* name;
        std::string text;
        const char* phrase;
    };
    const Case cases[] = {
        {"one character off", text, "alicf"},
        {"longer phrase", text, "alice1"},
        {"empty phrase", text, ""},
        {"damaged byte", damaged, "alice"},
        {"truncated", truncated, "alice"},
        {"not hex", std::string("ZZZZ not a cipher text"), "alice"},
        {"empty", std::string(), "alice"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_FALSE(DecryptText(c.text.data(), int(c.text.size()), c.phrase, out)) << c.name;
        EXPECT_EQ(out, "unchanged") << c.name;
    }

    // Other builds may write lower-case digits; both cases decode.
    std::string lower = text;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string out;
    ASSERT_TRUE(DecryptText(lower.data(), int(lower.size()), "alice", out));
    EXPECT_EQ(out, plain);
}

TEST(StoredCipher, FileRoundTripKeepsSourceAndReplacesTarget)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath("a.tif");
    const QString target = dir.filePath("plain.tif");
    const QByteArray plain = QByteArray("II*\0page\0data", 13);
    WriteAll(stored, plain);

    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("alice")));
    const QByteArray text = ReadAll(stored);
    EXPECT_TRUE(IsUpperHex(text.toStdString()));
    EXPECT_EQ(text.size(), 2 * (16 + 8 * ((plain.size() + 20) / 8 + 1)));

    WriteAll(target, "an older and longer content of the target file");
    ASSERT_TRUE(DecryptFileTo(stored, target, QStringLiteral("alice")));
    EXPECT_EQ(ReadAll(target), plain);
    EXPECT_EQ(ReadAll(stored), text);
}

TEST(StoredCipher, AFailedDecryptionSaysWhetherTheSourceOrTheTargetFailed)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath("s.tif");
    WriteAll(stored, "content");
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("alice")));
    const QString plain = dir.filePath("plain.tif");
    WriteAll(plain, "never enciphered");
    struct Case {
        const char* name;
        QString source;
        QString target;
        const char* passphrase;
        DecryptFault fault;
    };
    const Case cases[] = {
        {"deciphered", stored, dir.filePath("out.tif"), "alice", DecryptFault::None},
        {"missing", dir.filePath("missing.tif"), dir.filePath("out2.tif"), "alice", DecryptFault::Source},
        {"wrong key", stored, dir.filePath("out3.tif"), "alicf", DecryptFault::Source},
        {"plain", plain, dir.filePath("out4.tif"), "alice", DecryptFault::Source},
        {"target folder missing", stored, dir.filePath("no/such/out.tif"), "alice", DecryptFault::Target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecryptFault fault = DecryptFault::OutOfMemory;
        EXPECT_EQ(DecryptFileTo(c.source, c.target, QString::fromLatin1(c.passphrase), &fault),
                  c.fault == DecryptFault::None);
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(StoredCipher, EmptyFileRoundTrips)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath("empty.wav");
    WriteAll(stored, QByteArray());
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("bob")));
    EXPECT_FALSE(ReadAll(stored).isEmpty());
    const QString target = dir.filePath("out.wav");
    ASSERT_TRUE(DecryptFileTo(stored, target, QStringLiteral("bob")));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(ReadAll(target).isEmpty());
}

TEST(StoredCipher, FailuresLeaveFilesAsTheyWere)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath("s.tif");
    WriteAll(stored, "content");
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("alice")));
    const QByteArray text = ReadAll(stored);

    const QString existing = dir.filePath("existing.tif");
    WriteAll(existing, "keep me");
    EXPECT_FALSE(DecryptFileTo(stored, existing, QStringLiteral("alicf")));
    EXPECT_EQ(ReadAll(existing), QByteArray("keep me"));

    const QString absent = dir.filePath("absent.tif");
    EXPECT_FALSE(DecryptFileTo(stored, absent, QStringLiteral("alicf")));
    EXPECT_FALSE(QFile::exists(absent));

    // A plain (never encrypted) file does not decrypt.
    EXPECT_FALSE(DecryptFileTo(existing, absent, QStringLiteral("alice")));
    EXPECT_FALSE(QFile::exists(absent));

    EXPECT_FALSE(EncryptFile(dir.filePath("missing.tif"), QStringLiteral("alice")));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.tif")));
    EXPECT_FALSE(DecryptFileTo(dir.filePath("missing.tif"), absent, QStringLiteral("alice")));

    // A pass phrase the wire code page cannot hold would encrypt under an empty key: refused.
    EXPECT_FALSE(EncryptFile(existing, QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_EQ(ReadAll(existing), QByteArray("keep me"));

    EXPECT_EQ(ReadAll(stored), text);
}

// Cipher texts made once and kept: each new encryption differs (a fresh salt), so only texts
// made earlier show that the key derivation, the cipher and the text form have not changed.
TEST(StoredCipher, KnownCipherTextsStillDecipher)
{
    const std::string text =
        "F634421472A26B33E9457306D481B947A4F906AC54139EC2BFD4B2A3EA6808D8A21CDD0676041B2D7DFAA81B7BB64786B8DF"
        "30DFBA9C431C0C66FAD7EE1A217B";
    std::string plain;
    ASSERT_TRUE(DecryptText(text.data(), int(text.size()), "alice", plain));
    EXPECT_EQ(plain, std::string("Fax page 1 of 3\0\x01\xFE end", 22));

    // A stored file enciphered under a pass phrase with characters above 127, which enters the
    // cipher in the wire code page (1252 on a western system).
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    QTemporaryDir dir;
    const QString target = dir.filePath("known.tif");
    const bool deciphered = DecryptFileTo(CRYPT_FIXTURES "/stored-file-gruesse.enc", target, QString::fromUtf8("Grüße"));
    qputenv("LC_ALL", saved);
    ASSERT_TRUE(deciphered);
    EXPECT_EQ(ReadAll(target), QByteArray("II*\0 a small stored file", 24));
}

// The cipher text form is the one the library's own pipeline (hexadecimal coder around the legacy
// encryptor with its code) reads and writes: every text made here deciphers there and the other
// way round, for lengths on and around the block and slice sizes and phrases of several lengths.
TEST(StoredCipher, TextsMatchTheLibraryPipelineBothWays)
{
    const char* phrases[] = {"", "a", "alice", "a phrase longer than one digest of twenty bytes"};
    // The longest length is deciphered in slices, one per core.
    const int lengths[] = {0, 1, 7, 8, 9, 12, 13, 20, 64, 1000, 300 * 1024 + 5};
    for (const char* phrase : phrases) {
        for (int n : lengths) {
            if (n > 1000 && std::strcmp(phrase, "alice") != 0)
                continue;
            std::string plain(size_t(n), '\0');
            uint32_t x = uint32_t(n) * 2654435761u + 1u;
            for (char& c : plain) {
                x = x * 1103515245u + 12345u;
                c = char(x >> 16);
            }
            std::string ours;
            ASSERT_TRUE(EncryptText(phrase, plain.data(), n, ours)) << phrase << " " << n;
            std::string back;
            CryptoPP::HexDecoder decoder(
                new CryptoPP::LegacyDecryptorWithMAC(phrase, new CryptoPP::StringSink(back), true));
            decoder.Put(reinterpret_cast<const CryptoPP::byte*>(ours.data()), ours.size());
            EXPECT_NO_THROW(decoder.MessageEnd()) << phrase << " " << n;
            EXPECT_TRUE(back == plain) << phrase << " " << n;

            std::string theirs;
            CryptoPP::LegacyEncryptorWithMAC encryptor(
                phrase, new CryptoPP::HexEncoder(new CryptoPP::StringSink(theirs), true, 0));
            encryptor.Put(reinterpret_cast<const CryptoPP::byte*>(plain.data()), plain.size());
            encryptor.MessageEnd();
            std::string out;
            ASSERT_TRUE(DecryptText(theirs.data(), int(theirs.size()), phrase, out)) << phrase << " " << n;
            EXPECT_TRUE(out == plain) << phrase << " " << n;
        }
    }
}

// As the decoder every earlier build used: characters that are no hexadecimal digit (line breaks
// of a text edited by hand) are passed over, and a digit left alone at the end is dropped.
TEST(StoredCipher, DecodingPassesOverCharactersThatAreNoDigits)
{
    const std::string plain = "a fax of a few bytes";
    std::string text;
    ASSERT_TRUE(EncryptText("alice", plain.data(), int(plain.size()), text));
    std::string broken;
    for (size_t i = 0; i < text.size(); ++i) {
        broken += text[i];
        if (i % 7 == 3)
            broken += (i % 2) ? "\r\n" : " ";
    }
    for (const std::string& variant : {broken, text + "F", broken + "\n0"}) {
        std::string out;
        ASSERT_TRUE(DecryptText(variant.data(), int(variant.size()), "alice", out));
        EXPECT_EQ(out, plain);
    }
}
