#include "StoredCipher.h"

#include "CodePage.h"
#include "FileBytes.h"

#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>

namespace {

// The pass phrase of the file functions in the wire code page. A phrase that the code page
// cannot hold is refused: encrypting under the empty text the conversion would leave behind
// would store the user's faxes practically in clear.
bool PassPhraseBytes(const QString& passphrase, std::string& out)
{
    return CodePage::toMultiByte(passphrase, CodePage::wireCodePage(), out);
}

} // namespace

bool EncryptText(const char* passphrase, const void* data, int length, std::string& out)
{
    if (passphrase == nullptr || length < 0 || (data == nullptr && length > 0))
        return false;
    try {
        std::string text;
        CryptoPP::LegacyEncryptorWithMAC encryptor(
            passphrase, new CryptoPP::HexEncoder(new CryptoPP::StringSink(text), true, 0));
        encryptor.Put(static_cast<const CryptoPP::byte*>(data), static_cast<size_t>(length));
        encryptor.MessageEnd();
        out.swap(text);
        return true;
    } catch (...) {
        return false;
    }
}

bool DecryptText(const void* text, int length, const char* passphrase, std::string& out)
{
    if (passphrase == nullptr || length < 0 || (text == nullptr && length > 0))
        return false;
    try {
        std::string plain;
        CryptoPP::HexDecoder decoder(new CryptoPP::LegacyDecryptorWithMAC(
            passphrase, new CryptoPP::StringSink(plain), true));
        decoder.Put(static_cast<const CryptoPP::byte*>(text), static_cast<size_t>(length));
        decoder.MessageEnd();
        out.swap(plain);
        return true;
    } catch (...) {
        return false;
    }
}

bool EncryptFile(const QString& path, const QString& passphrase)
{
    std::string key;
    if (!PassPhraseBytes(passphrase, key))
        return false;
    QByteArray plain;
    if (!ReadFileBytes(path, plain))
        return false;
    std::string text;
    if (!EncryptText(key.c_str(), plain.constData(), static_cast<int>(plain.size()), text))
        return false;
    return ReplaceFileBytes(path, text.data(), static_cast<qint64>(text.size()));
}

bool DecryptFileTo(const QString& source, const QString& target, const QString& passphrase)
{
    std::string key;
    if (!PassPhraseBytes(passphrase, key))
        return false;
    QByteArray text;
    if (!ReadFileBytes(source, text))
        return false;
    std::string plain;
    if (!DecryptText(text.constData(), static_cast<int>(text.size()), key.c_str(), plain))
        return false;
    return ReplaceFileBytes(target, plain.data(), static_cast<qint64>(plain.size()));
}
