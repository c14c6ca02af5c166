#pragma once
// Seal files as the demo fax server writes them, with its own code: "KSB", then the upper-case
// hexadecimal text of the stored-file cipher (the legacy DES-EDE2 encryptor with its HMAC of the
// cryptography library) over the block: uint32 password length, the password, uint32 picture
// length, the picture file. The pass phrase is the one every seal file of the system uses: the
// environment's TOVIFAX_SEAL_PASSPHRASE when set, as the client reads it, else the built-in one.
#include "TestFaxServer.h"

#include <string>

namespace DemoSealFile {

TestFaxServer::Bytes Write(const std::string& password, const TestFaxServer::Bytes& picture);

} // namespace DemoSealFile
