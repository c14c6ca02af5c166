/*
 * Builds a seal file in memory: password and picture are packed into one block, each behind its
 * length, and the block is encrypted, hex-encoded and put behind a three-letter tag.
 */
#include "DemoSealFile.h"

#include <QByteArray>
#include <QtGlobal>

#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>

namespace DemoSealFile {

namespace {

// Low byte first, whatever the host's byte order: 258 is appended as 02 01 00 00.
void PutInt32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((value >> shift) & 0xFF));
}

} // namespace

TestFaxServer::Bytes Write(const std::string& password, const TestFaxServer::Bytes& picture)
{
    const QByteArray overridden = qgetenv("TOVIFAX_SEAL_PASSPHRASE");
    const std::string phrase = overridden.isEmpty() ? std::string("sealfile") : overridden.toStdString();
    std::string block;
    PutInt32(block, uint32_t(password.size()));
    block += password;
    PutInt32(block, uint32_t(picture.size()));
    block.append(picture.begin(), picture.end());

    std::string text;
    // The encryptor owns the encoder and the encoder its sink, so neither is deleted here. The
    // sink only refers to text.
    CryptoPP::LegacyEncryptorWithMAC encryptor(phrase.c_str(),
                                               new CryptoPP::HexEncoder(new CryptoPP::StringSink(text), true, 0));
    encryptor.Put(reinterpret_cast<const CryptoPP::byte*>(block.data()), block.size());
    // Pushes the last cipher block and the MAC through to text, which is incomplete before this
    // call.
    encryptor.MessageEnd();
    const std::string file = "KSB" + text;
    return TestFaxServer::Bytes(file.begin(), file.end());
}

} // namespace DemoSealFile
