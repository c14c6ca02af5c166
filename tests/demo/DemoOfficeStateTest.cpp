/*
 * Checks that a DemoOfficeState can be read from its JSON text and written again, and that a
 * damaged text is refused. Both tests start from the same hand-written text: one decodes it,
 * compares the fields and encodes it, the other spoils one place per case and compares Decode's
 * message.
 */
#include "DemoOfficeState.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// A state written by hand: fax 9003 of user 2 at the first step of its flow "U1" (the record holds
// only that flow, tag 22), offered to user 1, with one approval entry of one tag (144, the fax
// id); a message waiting for user 2 with a four-byte file.
const char kHandWritten[] = R"({
  "format": "tovifax demo server state 1",
  "nextFaxId": 9004,
  "marker": 7,
  "servedReceive": [1],
  "faxes": [{
    "faxId": 9003, "owner": 2, "ownerRecId": 41,
    "record": "AQAWAgIAAABVMQ==",
    "file": "SUkqAA==", "ext": "tif",
    "stage": "approval", "step": 0, "sealStep": -1,
    "participants": [1],
    "history": ["AQCQASsjAAAAAAAA"]
  }],
  "waiting": [{"user": 2, "messages": [
    {"file": "SUkqAA==", "ext": "tif", "opcode": 154, "body": "AAAAAAAAAAAAAAAAAAAAAA=="}
  ]}]
})";

} // namespace

// The fields are compared one by one because a round trip alone would also pass if Decode dropped
// a value that Encode then left out too.
TEST(DemoOfficeState, AStateWrittenByHandIsReadWithItsFlowAndWrittenBackTheSame)
{
    DemoOfficeState state;
    std::string problem;
    ASSERT_TRUE(state.Decode(QByteArray(kHandWritten), problem)) << problem;
    EXPECT_EQ(state.nextFaxId, 9004u);
    EXPECT_EQ(state.marker, 7);
    EXPECT_EQ(state.servedReceive, std::set<uint32_t>{1});
    ASSERT_EQ(state.faxes.size(), 1u);
    const DemoOfficeState::Fax& fax = state.faxes.at(9003);
    EXPECT_EQ(fax.owner, 2u);
    EXPECT_EQ(fax.ownerRecId, 41u);
    EXPECT_EQ(fax.file, (DemoOfficeState::Bytes{'I', 'I', '*', 0}));
    EXPECT_EQ(fax.ext, "tif");
    EXPECT_EQ(fax.stage, DemoOfficeState::Stage::Approval);
    ASSERT_EQ(fax.approval.size(), 1u);
    EXPECT_EQ(fax.approval[0][0].user, 1u);
    EXPECT_TRUE(fax.sealing.empty());
    EXPECT_EQ(fax.step, 0);
    EXPECT_EQ(fax.sealStep, -1);
    EXPECT_EQ(fax.participants, std::set<uint32_t>{1});
    ASSERT_EQ(fax.history.size(), 1u);
    EXPECT_EQ(fax.history[0].Find(144)->value, 9003u);
    ASSERT_EQ(state.waiting.at(2).size(), 1u);
    EXPECT_EQ(state.waiting.at(2)[0].opcode, 154);
    EXPECT_EQ(state.waiting.at(2)[0].body, DemoOfficeState::Bytes(16, 0));

    DemoOfficeState again;
    ASSERT_TRUE(again.Decode(state.Encode(), problem)) << problem;
    // Two encodings are compared, not an encoding with kHandWritten, so the spacing and key order
    // of the hand-written text do not matter.
    EXPECT_EQ(again.Encode(), state.Encode());
}

TEST(DemoOfficeState, AStateThatDoesNotHoldTogetherIsRefusedAndLeavesTheStateAsItWas)
{
    const QByteArray whole(kHandWritten);
    // Text to find, its replacement, the exact message expected. Next fax id 9003 fails because
    // held ids must lie below it; the last case cuts 16 base64 characters to 12, leaving 9 bytes
    // of 12.
    const std::vector<std::pair<std::pair<const char*, const char*>, std::string>> cases = {
        {{"\"nextFaxId\": 9004", "\"nextFaxId\": 9003"}, "fax 9003 is held twice or beyond the next fax id"},
        {{"\"step\": 0", "\"step\": 1"}, "\"step\" is no whole number in its range"},
        {{"\"sealStep\": -1", "\"sealStep\": 0.5"}, "\"sealStep\" is no whole number in its range"},
        {{"\"participants\": [1]", "\"participants\": [\"demo\"]"}, "a participant is no whole number in its range"},
        {{"\"SUkqAA==\", \"ext\": \"tif\",\n", "\"SUkq!A==\", \"ext\": \"tif\",\n"}, "file is no base64 text"},
        {{"\"body\": \"AAAAAAAAAAAAAAAAAAAAAA==\"", "\"body\": \"AA==\""}, "a waiting message is too short to name its file"},
        {{"\"history\": [\"AQCQASsjAAAAAAAA\"]", "\"history\": [\"AQCQASsjAAAA\"]"}, "an approval entry is no whole record"},
    };
    for (const auto& [change, problem] : cases) {
        QByteArray text = whole;
        ASSERT_TRUE(text.contains(change.first)) << change.first;
        // The file pattern ends in a line break so that it matches the fax's file only; in the
        // waiting message the opcode follows on the same line.
        text.replace(change.first, change.second);
        DemoOfficeState state;
        // The text says 7, so a Decode that filled in fields before it met the bad one would show
        // here.
        state.marker = 3;
        std::string found;
        EXPECT_FALSE(state.Decode(text, found)) << change.second;
        EXPECT_EQ(found, problem);
        EXPECT_EQ(state.marker, 3);
        EXPECT_TRUE(state.faxes.empty());
    }
}
