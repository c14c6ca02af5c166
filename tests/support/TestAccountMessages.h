#pragma once
// The account messages as the test fax server reads and writes them, with its own code (the
// bodies as docs/protocol.md describes them): the user-information change (133), the password
// change (134) and the registration (162).
#include "TestTagRecord.h"

#include <optional>
#include <string>

namespace TestAccountMessages {

using Bytes = TestFaxServer::Bytes;

// 133 and 162 requests: one user tag record, nothing after it.
std::optional<TestTagRecord> DecodeUserRequest(const Bytes& body);

// 134 request: uint32 user id, then the new password's digest as a uint16-counted text.
struct PasswordRequest {
    uint32_t userId = 0;
    std::string digest;
};
std::optional<PasswordRequest> DecodePasswordRequest(const Bytes& body);

// 133 and 134 replies: the result byte, then the user record unless the result refuses (133: 5;
// 134: 6, 7, 8).
Bytes UserReply(uint8_t result, const TestTagRecord* user);
// 162 reply: the result byte alone.
Bytes RegisterReply(uint8_t result);

} // namespace TestAccountMessages
