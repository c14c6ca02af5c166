/*
 * Each function pushes its whole input through a chain of filters ending in a string, which is
 * complete only after MessageEnd has flushed the stages. A filter owns the one attached to it, so
 * nothing made with new here needs a delete.
 */
#include "CipherPipeline.h"

#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>

std::string PipelineEncrypt(const std::string& phrase, const std::string& plain)
{
    std::string text;
    CryptoPP::LegacyEncryptorWithMAC encryptor(phrase.c_str(),
                                               new CryptoPP::HexEncoder(new CryptoPP::StringSink(text), true, 0));
    encryptor.Put(reinterpret_cast<const CryptoPP::byte*>(plain.data()), plain.size());
    encryptor.MessageEnd();
    return text;
}

std::string PipelineDecrypt(const std::string& phrase, const std::string& text)
{
    std::string plain;
    CryptoPP::HexDecoder decoder(
        new CryptoPP::LegacyDecryptorWithMAC(phrase.c_str(), new CryptoPP::StringSink(plain), true));
    decoder.Put(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
    decoder.MessageEnd();
    return plain;
}
