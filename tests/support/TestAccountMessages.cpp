/*
 * Decodes account request bodies with the test's own reader and builds the reply bodies. A
 * malformed request comes back as nullopt, so a test can tell it from one with empty fields.
 */
#include "TestAccountMessages.h"

#include "TestWireReader.h"

namespace TestAccountMessages {

std::optional<TestTagRecord> DecodeUserRequest(const Bytes& body)
{
    TestWireReader reader(body);
    TestTagRecord record = reader.Record();
    // Checked once after the read; bytes left over behind the record also refuse the body.
    if (!reader.Ok() || !reader.AtEnd())
        return std::nullopt;
    return record;
}

std::optional<PasswordRequest> DecodePasswordRequest(const Bytes& body)
{
    TestWireReader reader(body);
    PasswordRequest request;
    request.userId = reader.U32();
    request.digest = reader.String();
    if (!reader.Ok() || !reader.AtEnd())
        return std::nullopt;
    return request;
}

Bytes UserReply(uint8_t result, const TestTagRecord* user)
{
    Bytes body{result};
    // A null user leaves the result byte alone, the form of a refusal.
    if (user)
        user->AppendTo(body);
    return body;
}

Bytes RegisterReply(uint8_t result)
{
    return Bytes{result};
}

} // namespace TestAccountMessages
